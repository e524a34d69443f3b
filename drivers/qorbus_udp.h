// The UDP side of the QorBUS: address lookup, waits with a deadline and datagram reception on the
// socket that a UDP driver shares with its cards.
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <string>

constexpr size_t kMaxDatagram = 112;

// The first IPv4 address of host, with port; false when the host does not resolve.
bool resolveHost(const std::string& host, int port, sockaddr_in& address);

bool sameAddress(const sockaddr_in& a, const sockaddr_in& b);

enum class WaitResult { Readable, TimedOut, Failed };
// Waits until the socket is readable or the monotonic clock reaches deadlineNs; an interrupted wait
// waits on.
WaitResult waitReadable(int socket, int64_t deadlineNs);

// One received datagram as text: a final line feed removed, cut to one byte less than the largest
// datagram when no line feed ended it.
struct Datagram {
    enum class Status { Received, NothingThere, Failed } status;
    std::string text;
    sockaddr_in from;
    bool ipv4;
    int family;  // of the sender's address
    int result;  // what recvfrom returned
    int error;   // errno of a failed receive
};
// Never blocks: a datagram that another reader took first reads as nothing there.
Datagram receiveDatagram(int socket);

// Milliseconds from now (stretched by qorbusWaitMs) as a deadline on the monotonic clock.
int64_t deadlineAfterMs(int ms);
