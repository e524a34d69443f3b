// The remote waits that a stop or a drive fault ends, each long enough (a minute) that a reply within
// a client's read comes only from that end, and the reply each then gives: an input wait ended early
// answers as its time-out does.
#pragma once

namespace ctrltest {

struct StoppedWait {
    const char* command;
    const char* reply;
};

inline constexpr StoppedWait kStoppedWaits[] = {
    {"waitDigitalInput 5 1 60000", "ERROR: Timeout\r\n"},
    {"delay 60000", "ERROR: Emergency\r\n"},
};

}  // namespace ctrltest
