// The PLC link driver against a PLC that misbehaves as real lines do: replies of another station,
// damaged, cut short, duplicated, with bytes behind them, split, missing, or slower than the byte
// wait. No wrong value is ever taken as good, a failed read sets commError, and the next request
// reads right.
#include "drivers/melsec_driver.h"
#include "tests/drivers/melsec_plc_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::enq;
using testsupport::PlcStep;
using testsupport::PtyPair;
using testsupport::ScriptedPlc;
using testsupport::stx;

// Analog input 201 reads D0100 of station 1 (1234), 204 reads D0101 of the same station (5678).
const std::string kReadD0100 = enq("01FFWR2D010001", "2E");
const std::string kReadD0101 = enq("01FFWR2D010101", "2F");
const std::string k1234 = stx("01FF04D2", "CA");
const std::string k5678 = stx("01FF162E", "CE");
const std::string kFromStation2 = stx("02FF0BAD", "E8");
const std::string kDamaged = stx("01FF04D3", "CA");  // a data character changed, its sum not
const std::string kCutShort = stx("01FF04", "54");

struct PlcLine {
    PlcLine() : driver(line.slaveName().c_str(), 9600) {
        driver.loadAddressMap(testsupport::melsecMapTexts({{201, "1:D0100"}, {204, "1:D0101"}}).data());
    }
    // Reads analog input n while the PLC plays script; every frame must be the one expected.
    int read(unsigned n, const std::vector<PlcStep>& script, const std::string& what) {
        ScriptedPlc plc(line, script);
        const int value = driver.readAnalogInput(n);
        EXPECT_EQ(plc.received(), plc.expectedFrames()) << what;
        return value;
    }
    PtyPair line;
    IBMelSecNet driver;
};

std::vector<PlcStep> replies(const std::vector<std::string>& perSending) {
    std::vector<PlcStep> script;
    for (const std::string& reply : perSending) {
        script.push_back({kReadD0100, reply});
    }
    return script;
}

TEST(MelsecReplyChecks, RepliesThatDoNotAnswerAreNeverTaken) {
    const struct {
        const char* what;
        std::vector<PlcStep> script;
        bool readsRight;  // the read gets 1234 all the same
    } cases[] = {
        {"another station's reply, then ours", replies({kFromStation2 + k1234}), true},
        {"another station's reply only, always", replies({kFromStation2, kFromStation2, kFromStation2}),
         false},
        {"a damaged data character, always", replies({kDamaged, kDamaged, kDamaged}), false},
        {"a damaged data character, then whole", replies({kDamaged, k1234}), true},
        {"cut short, then whole", replies({kCutShort, k1234}), true},
        {"duplicated", replies({k1234 + k1234}), true},
        {"bytes behind it", replies({k1234 + stx("01FF", "F0") + "zz"}), true},
        {"split in two", {{kReadD0100, k1234, 0, 4}}, true},
        {"no reply, then the reply", replies({"", k1234}), true},
    };
    for (const auto& c : cases) {
        PlcLine plc;
        const int value = plc.read(201, c.script, c.what);
        EXPECT_EQ(value, c.readsRight ? 1234 : 0) << c.what;
        EXPECT_EQ(plc.driver.commError, !c.readsRight) << c.what;
        EXPECT_TRUE(plc.driver.lastExchangeOk) << c.what << ": this driver reports through commError alone";

        plc.driver.clearError();
        EXPECT_EQ(plc.read(204, {{kReadD0101, k5678}}, c.what), 5678) << c.what << ": the next request";
        EXPECT_FALSE(plc.driver.commError) << c.what;
    }
}

// The PLC takes 600 ms for each reply, longer than the byte wait: the resend gets the first reply,
// and the reply it owes the resend comes after the request has ended, in time to be taken for the
// reply to the next request of the same station, were it not waited for.
TEST(MelsecReplyChecks, SlowPlcsLateReplyNeverAnswersTheNextRequest) {
    PlcLine plc;
    ScriptedPlc script(plc.line, {{kReadD0100, k1234, 600}, {kReadD0100, k1234, 600}, {kReadD0101, k5678}});
    EXPECT_EQ(plc.driver.readAnalogInput(201), 1234);
    EXPECT_EQ(plc.driver.readAnalogInput(204), 5678);
    EXPECT_FALSE(plc.driver.commError);
    EXPECT_EQ(script.received(), script.expectedFrames());
}

}  // namespace
