/*
 * Checks the request functions on an open port directly, below the driver with its map and its
 * remembered bits. Each table row pairs a request with what the PLC answers; run plays that script
 * in the PLC's thread while the request blocks on the test's own, then compares the frames.
 * Requests of different kinds are wrapped to return an Outcome, so one loop can check them all.
 * The later tests look at resending, at bytes left on the line, at where a reply ends and at ports
 * that cannot be opened.
 */
#include "drivers/melsec_link.h"
#include "tests/drivers/melsec_plc_script.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

using testsupport::ack;
using testsupport::enq;
using testsupport::kAckStation0;
using testsupport::kBitOnFromStation3;
using testsupport::kNakStation0;
using testsupport::kReadM0100;
using testsupport::kWriteY0010On;
using testsupport::nak;
using testsupport::PlcStep;
using testsupport::PtyPair;
using testsupport::ScriptedPlc;
using testsupport::stx;

// What a request answered: whether it succeeded and the value it read (-1 when it read none).
struct Outcome {
    bool ok;
    int value;
};

using Request = std::function<Outcome(platform::SerialPort&)>;

// The value starts at -1, which no bit can be, so an Outcome of -1 shows that a failed read left
// the caller's variable untouched.
Outcome readBit(platform::SerialPort& port, int station, const char* device) {
    int value = -1;
    bool ok = melsecReadBit(port, station, kMelsecLocalPc, device, &value);
    return {ok, value};
}

// A write reads nothing back, so its value is fixed at -1 and only the success flag carries
// information.
Outcome writeY0010On(platform::SerialPort& port) {
    return {melsecWriteBit(port, 0, kMelsecLocalPc, "Y0010", true), -1};
}

struct LinkLine {
    // Declared before port, which is opened on its slave name; the port is then closed before the
    // pty goes away.
    PtyPair line;
    MelsecPort port = melsecOpenPort(line.slaveName().c_str(), 9600);
};

// Plays the script while the request runs, then checks every frame byte for byte.
Outcome run(LinkLine& link, const Request& request, const std::vector<PlcStep>& script, const char* what) {
    ScriptedPlc plc(link.line, script);
    // The handle is dereferenced unchecked, so callers first assert that the port opened.
    Outcome outcome = request(*link.port);
    // Waits for the PLC's thread to finish. When run returns, all the script's bytes have been
    // written, including any the request did not read.
    EXPECT_EQ(plc.received(), plc.expectedFrames()) << what;
    EXPECT_FALSE(plc.sawInterleaving()) << what;
    return outcome;
}

TEST(MelsecLink, RequestsSendTheirFramesAndReadTheirReplies) {
    // The text after ENQ starts with the two-digit station and the PC number FF. The pairs differ
    // where it matters: on and off change only the last character, so the sums are 63 and 62, and
    // run and stop differ in RR and RS, with sums C2 and C3.
    const struct {
        const char* what;
        Request request;
        PlcStep step;
        int value;  // read back; -1 for the writes
    } cases[] = {
        {"bit read",
         [](platform::SerialPort& p) { return readBit(p, 3, "M0100"); },
         {kReadM0100, kBitOnFromStation3},
         1},
        {"short device padded on the left",
         [](platform::SerialPort& p) { return readBit(p, 0, "X10"); },
         {enq("00FFBR2  X1001", "0C"), stx("00FF0", "1F")},
         0},
        {"word read",
         [](platform::SerialPort& p) {
             // Four hex digits make the value: 04D2 is 4*256 + 13*16 + 2 = 1234.
             int value = -1;
             bool ok = melsecReadWord(p, 1, kMelsecLocalPc, "D0100", &value);
             return Outcome{ok, value};
         },
         {enq("01FFWR2D010001", "2E"), stx("01FF04D2", "CA")},
         1234},
        {"word write",
         [](platform::SerialPort& p) {
             return Outcome{melsecWriteWord(p, 2, kMelsecLocalPc, "D0200", 0x1234), -1};
         },
         {enq("02FFWW2D0200011234", "FF"), ack("02FF")},
         -1},
        {"negative word goes out as its 16 bits",
         [](platform::SerialPort& p) {
             // -1 has all 16 bits set and travels as FFFF. The request's codes then add up to 44D
             // in hex, of which the low byte gives the digits 4D.
             return Outcome{melsecWriteWord(p, 2, kMelsecLocalPc, "D0200", -1), -1};
         },
         {enq("02FFWW2D020001FFFF", "4D"), ack("02FF")},
         -1},
        {"bit write on", writeY0010On, {kWriteY0010On, kAckStation0}, -1},
        {"bit write off",
         [](platform::SerialPort& p) {
             return Outcome{melsecWriteBit(p, 0, kMelsecLocalPc, "Y0010", false), -1};
         },
         {enq("00FFBW2Y0010010", "62"), kAckStation0},
         -1},
        {"remote run",
         [](platform::SerialPort& p) {
             return Outcome{melsecRemoteRunStop(p, 0, kMelsecLocalPc, true), -1};
         },
         {enq("00FFRR2", "C2"), kAckStation0},
         -1},
        {"remote stop",
         [](platform::SerialPort& p) {
             return Outcome{melsecRemoteRunStop(p, 0, kMelsecLocalPc, false), -1};
         },
         {enq("00FFRS2", "C3"), kAckStation0},
         -1},
        {"PC type",
         [](platform::SerialPort& p) {
             // The type comes as two hex digits, so "9A" is read as 154.
             int type = -1;
             bool ok = melsecReadPcType(p, 0, kMelsecLocalPc, &type);
             return Outcome{ok, type};
         },
         {enq("00FFPC2", "B1"), stx("00FF9A", "69")},
         0x9A},
    };
    for (const auto& c : cases) {
        LinkLine link;
        // Asserted rather than expected, because run would dereference an empty handle.
        ASSERT_TRUE(link.port) << c.what;
        Outcome outcome = run(link, c.request, {c.step}, c.what);
        EXPECT_TRUE(outcome.ok) << c.what;
        EXPECT_EQ(outcome.value, c.value) << c.what;
    }
}

// Each sending that brings no reply of the expected kind leads to the next, three in all.
TEST(MelsecLink, RequestIsSentAgainUntilTheExpectedReply) {
    const Request readM0100 = [](platform::SerialPort& p) { return readBit(p, 3, "M0100"); };
    const std::string badBit = stx("03FFx", "6B");
    // A refusal, silence, or a reply of the wrong kind each use up one sending. An ACK to a bit
    // read is such a case: it brings 5 of the 9 bytes expected, and the silence after it ends the
    // wait. The nine z's are as long as a whole bit reply.
    const struct {
        const char* what;
        Request request;
        std::string frame;                 // the same at every sending
        std::vector<std::string> replies;  // one per sending; "" for silence
        Outcome outcome;
    } cases[] = {
        {"NAK then ACK", writeY0010On, kWriteY0010On, {kNakStation0, kAckStation0}, {true, -1}},
        {"ACK to the third sending",
         writeY0010On,
         kWriteY0010On,
         {kNakStation0, kNakStation0, kAckStation0},
         {true, -1}},
        {"three NAKs", writeY0010On, kWriteY0010On, {kNakStation0, kNakStation0, kNakStation0}, {false, -1}},
        {"silence, then ACK", writeY0010On, kWriteY0010On, {"", "", kAckStation0}, {true, -1}},
        {"data to a write",
         writeY0010On,
         kWriteY0010On,
         {kBitOnFromStation3, kBitOnFromStation3, kBitOnFromStation3},
         {false, -1}},
        {"ACK to a read, then data", readM0100, kReadM0100, {ack("03FF"), kBitOnFromStation3}, {true, 1}},
        {"garbage, then data", readM0100, kReadM0100, {"zzzzzzzzz", kBitOnFromStation3}, {true, 1}},
        {"a bit that is neither 0 nor 1", readM0100, kReadM0100, {badBit, badBit, badBit}, {false, -1}},
        {"data reply cut short", readM0100, kReadM0100, {stx("03", "C6"), kBitOnFromStation3}, {true, 1}},
    };
    for (const auto& c : cases) {
        LinkLine link;
        ASSERT_TRUE(link.port) << c.what;
        // One step per sending, each expecting the same frame. If the driver gave up early, fewer
        // frames would be recorded than the script lists and run would report it.
        std::vector<PlcStep> script;
        for (const std::string& reply : c.replies) {
            script.push_back({c.frame, reply});
        }
        Outcome outcome = run(link, c.request, script, c.what);
        EXPECT_EQ(outcome.ok, c.outcome.ok) << c.what;
        EXPECT_EQ(outcome.value, c.outcome.value) << c.what;
    }
}

// The tail of a reply longer than expected, and the error code after a NAK, are not taken for the
// start of the next reply.
TEST(MelsecLink, LeftoverBytesDoNotSpoilTheNextRequest) {
    // One line serves both requests, since the point is what the first leaves behind on it.
    LinkLine link;
    ASSERT_TRUE(link.port);
    const Request readM0100 = [](platform::SerialPort& p) { return readBit(p, 3, "M0100"); };
    // A bit reply is 9 bytes long; what follows imitates an ACK of the same station and then junk.
    // The literals are split because a hex escape takes in all hex digits after it, so "\x06"
    // joined to "03FF" would be one escape.
    Outcome first = run(link, readM0100,
                        {{kReadM0100, kBitOnFromStation3 + "\x06"
                                                           "03FF"
                                                           "garbage"}},
                        "long");
    EXPECT_TRUE(first.ok);
    EXPECT_EQ(first.value, 1);
    // The PLC now answers 0 where it first answered 1, so a value taken from the old reply would
    // show.
    Outcome second = run(link, readM0100, {{kReadM0100, stx("03FF0", "22")}}, "after the long reply");
    EXPECT_TRUE(second.ok);
    EXPECT_EQ(second.value, 0);
}

TEST(MelsecLink, ReplyEndsAtItsLengthALeadingNakOrTheSumAfterEtx) {
    const struct {
        const char* what;
        // Counts the leading control character but is only an upper bound: an ACK with station and
        // PC number has 5 bytes, while the ETX case allows 12 and gets its 9.
        int replyLength;
        std::string sent;
        // What the call returns, without the bytes beyond the end: the refusal is sent with error
        // code 06 but comes back as its first 5 bytes. Without a complete reply there is no value.
        std::optional<std::string> reply;
    } cases[] = {
        {"at its length", 5, ack("00FF") + "more", ack("00FF")},
        {"NAK ends it after the PC number", 9, kNakStation0, nak("00FF")},
        {"ETX with its two sum digits", 12, stx("00FF1", "20"), stx("00FF1", "20")},
        {"silent line", 5, "", std::nullopt},
        {"silence before the reply is whole", 9, std::string("\x02") + "03FF1", std::nullopt},
    };
    for (const auto& c : cases) {
        LinkLine link;
        ASSERT_TRUE(link.port) << c.what;
        // The call below gets the bare text, while the PLC expects it with ENQ and sum digits, so
        // the framing is checked here too.
        ScriptedPlc plc(link.line, {{enq("00FFRR2", "C2"), c.sent}});
        EXPECT_EQ(melsecTransact(*link.port, "00FFRR2", c.replyLength), c.reply) << c.what;
        EXPECT_EQ(plc.received(), plc.expectedFrames()) << c.what;
    }
}

TEST(MelsecLink, PortThatCannotBeOpenedGivesNoHandle) {
    testsupport::TempDir dir;
    EXPECT_FALSE(melsecOpenPort(dir.file("missing").c_str(), 9600));
    EXPECT_FALSE(melsecOpenPort("not a port", 9600));
    // Asserted, because without the file the next check would only repeat the missing-path case.
    ASSERT_TRUE(testsupport::writeFile(dir.file("plain"), "x"));
    // This path can be opened as a file, so the refusal has to come from its not being a terminal.
    EXPECT_FALSE(melsecOpenPort(dir.file("plain").c_str(), 9600)) << "a plain file is no serial line";
}

}  // namespace
