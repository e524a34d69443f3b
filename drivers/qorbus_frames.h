// QorBUS framing: how a request text becomes the bytes on a serial line or in a datagram, how a
// card's fault report is read, and the texts of the fault codes.
//
// Serial frame:    payload, 0x03, two lower-case hex digits of (3 + sum of payload) mod 256.
// UDP frame:       payload, LF, LF, one byte c so that all bytes sum to 0 mod 256.
// Broadcast frame: text (at most 110 bytes), LF, one byte c so that all bytes sum to 0 mod 256.
#pragma once

#include <string>

constexpr size_t kMaxPayload = 252;
// What goes out of an over-long request: one byte more than the limit, as the cards have always
// been sent.
constexpr size_t kOverlongPayloadSent = 253;
constexpr size_t kMaxBroadcastText = 110;

// The fault codes that the driver and the transport set themselves.
constexpr int kQorBusDrivesNotEnabled = 10;
constexpr int kQorBusNotResponding = 17;
constexpr int kQorBusCannotOpenPort = 19;
constexpr int kQorBusUndefinedError = 20;

// A frame built in place, so that sending a request (every motion message among them) allocates
// nothing.
struct QorBusFrame {
    char bytes[kOverlongPayloadSent + 3];
    size_t size = 0;
    std::string text() const { return std::string(bytes, size); }
};

// The length of a request's payload: the text up to the terminator byte; an over-long one is logged
// ("Error: qorbus buffer size exceeded") and cut.
size_t payloadLength(const std::string& text, char terminator);
QorBusFrame serialFrame(const std::string& text, char terminator);
QorBusFrame udpFrame(const std::string& text, char terminator);
std::string broadcastFrame(const std::string& text);

// The answer is a card's fault report.
bool isFaultReport(const char* answer);
// The hexadecimal code after the first colon (and its blanks) of a fault report; 17 when there is
// none.
int faultCodeFromReport(const char* report);
// Text of a fault code; codes outside the table take "Undefined error".
const char* qorbusErrorText(int code);
