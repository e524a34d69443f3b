// What the client's operations share: one exchange, and the number lists that go on a line.
#pragma once

#include "remote/ctrl_client.h"

#include <cstdio>
#include <string>

namespace ctrlclient {

// Sends the line, reads its reply; true when a reply came, an error reply included.
template <typename... Values>
bool replied(CtrlClient* client, const char* format, Values... values) {
    bool sent = false;
    if constexpr (sizeof...(Values) > 0) {
        sent = CtrlClient::sendCommand(client, format, values...);
    } else {
        sent = CtrlClient::sendCommand(client, "%s", format);
    }
    return sent && CtrlClient::readReply(client);
}

// True when a reply came that is not an error.
template <typename... Values>
bool exchange(CtrlClient* client, const char* format, Values... values) {
    return replied(client, format, values...) && !client->error;
}

// Each value printed with the format, a blank after each, as one text.
template <typename Value>
std::string joined(const char* format, int count, const Value* values) {
    std::string text;
    char piece[64];
    for (int i = 0; i < count; ++i) {
        snprintf(piece, sizeof piece, format, values[i]);
        text += piece;
        text += ' ';
    }
    return text;
}

// The pairs "output value " of the list commands.
std::string joinedPairs(int count, const int* first, const int* second);

inline bool listFits(int count, int limit) {
    return count >= 0 && count <= limit;
}

}  // namespace ctrlclient
