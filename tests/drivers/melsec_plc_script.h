// A scripted PLC on the device side of a pty pair, for the computer-link tests.
//
// It runs in its own thread: for each step of its script it reads one frame of the expected length
// from the line, records it, and answers the step's reply (nothing for silence). The test compares
// the recorded frames byte for byte with the expected ones once the driver call is over.
#pragma once

#include "tests/support/pty_pair.h"

#include <map>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

struct PlcStep {
    std::string expectedFrame;  // ENQ, text and sum digits
    std::string reply;          // written once the frame is in; empty for a silent PLC
    int delayMs = 0;            // how long the PLC takes before it replies
    size_t splitAt = 0;         // not 0: the reply goes out in two writes, this many bytes first
};

// Frames and replies as they travel. The sum digits are worked out once with python3 for each text
// and given beside it.
std::string enq(const std::string& text, const std::string& sum);
// Data: STX, station, PC number and value, ETX, sum digits.
std::string stx(const std::string& data, const std::string& sum);
std::string ack(const std::string& stationAndPc);
// A refusal, with its two-digit error code as the PLC sends it.
std::string nak(const std::string& stationAndPc, const std::string& errorCode = "");

// The driver's map texts as the preferences hold them: the defaults, with the entries of some I/O
// numbers replaced.
std::vector<char> melsecMapTexts(const std::map<unsigned, std::string>& replaced);

// Frames and replies that both the link and the driver tests use.
inline const std::string kReadM0100 = enq("03FFBR2M010001", "24");  // station 3, device M0100
inline const std::string kBitOnFromStation3 = stx("03FF1", "23");
inline const std::string kWriteY0010On = enq("00FFBW2Y0010011", "63");  // station 0
inline const std::string kAckStation0 = ack("00FF");
inline const std::string kNakStation0 = nak("00FF", "06");

class ScriptedPlc {
  public:
    ScriptedPlc(const PtyPair& line, std::vector<PlcStep> script);
    // Waits for the script to end: every step's frame came, or the line stayed silent for long.
    ~ScriptedPlc();
    ScriptedPlc(const ScriptedPlc&) = delete;
    ScriptedPlc& operator=(const ScriptedPlc&) = delete;

    // The frames received, one per step reached; waits for the script to end first.
    const std::vector<std::string>& received();
    // The frames of every step, as the script expects them.
    std::vector<std::string> expectedFrames() const;
    // Whether bytes of another frame came while a request was waiting for its reply.
    bool sawInterleaving();

  private:
    void run();
    void finish();

    const PtyPair& line_;
    std::vector<PlcStep> script_;
    std::vector<std::string> received_;
    bool interleaved_ = false;
    std::thread thread_;
};

}  // namespace testsupport
