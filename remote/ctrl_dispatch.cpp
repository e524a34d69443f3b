// The command server's protocol: splitting a line into words, the login, the closing words, the
// lookup in the command table, the busy check and lock, the reply and argument primitives and help.
#include "control/controller.h"
#include "control/controller_use.h"
#include "platform/program_version.h"
#include "remote/ctrl_command_table.h"
#include "remote/ctrl_log_text.h"
#include "remote/ctrl_server.h"

#include <strings.h>
#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr char kCtrlSeparators[] = " \t\r\n,;";
const char* const kCtrlClosingWords[] = {"EXIT", "QUIT", "BYE", "LOGOUT"};

bool ctrlIsClosingWord(const char* word) {
    for (const char* closing : kCtrlClosingWords) {
        if (strcasecmp(word, closing) == 0) {
            return true;
        }
    }
    return false;
}

const CtrlCommand& ctrlFindCommand(const char* word) {
    const CtrlCommand* row = g_ctrl_commands;
    while (row->name && strcasecmp(row->name, word) != 0) {
        ++row;
    }
    return *row;
}

}  // namespace

void CtrlServer::dispatch(CtrlConnection& connection, char* line) {
    const char* word = firstToken(line);
    if (!word) {
        return;
    }
    logLine("%d CMD: %s\n", connection.user_index, ctrlLogText(line, word + strlen(word) - line).c_str());
    connection.command_word = word;
    if (strcasecmp(word, "USER") == 0) {
        userCommand(connection);
    } else if (ctrlIsClosingWord(word)) {
        reply(connection, "OK: ByeBye");
        closeConnection(connection.socket);
    } else if (connection.user_index < 0) {
        reply(connection, "ERROR: Not logged in");
    } else if (const CtrlCommand& row = ctrlFindCommand(word); !row.name) {
        reply(connection, "ERROR: Invalid Command !");
    } else if (!row.busy_check || checkNotRunning(connection)) {
        (this->*row.handler)(connection);
    }
}

// USER name password. A failed login logs the connection out; the third closes it, and an address
// with too many recent failures is refused without its password being looked at.
void CtrlServer::userCommand(CtrlConnection& connection) {
    const char* user = nextToken();
    const char* password = user ? nextToken() : nullptr;
    const uint32_t address = connection.peer.sin_addr.s_addr;
    if (!user || !password) {
        reply(connection, user ? "ERROR: Invalid password" : "ERROR: Invalid username");
    } else {
        const bool blocked = login_guard_.blocked(address, nowMs());
        connection.user_index = blocked ? -1 : login(user, password);
        if (connection.user_index >= 0) {
            connection.logged_in_once = true;
            reply(connection, "OK: Welcome");
            return;
        }
        if (!blocked) {
            login_guard_.recordFailure(address, nowMs());
        }
        reply(connection, "ERROR: Invalid Login");
    }
    if (++connection.failed_logins >= kLoginsPerConnection) {
        closeConnection(connection.socket);
    }
}

int CtrlServer::login(const char* user, const char* password) {
    if (strcmp(password, "*") == 0) {
        return -1;
    }
    // Every account is compared, the first match kept, so the time taken tells nothing.
    int found = -1;
    for (int i = kAccounts - 1; i >= 0; --i) {
        const bool nameEquals = strcmp(accounts_[i].user, user) == 0;
        const bool passwordEquals = ctrlSecretEquals(accounts_[i].password, password, int(kAccountText));
        found = nameEquals && passwordEquals ? i : found;
    }
    if (found < 0) {
        logLine("Login failed for user %s\n", ctrlLogText(user, strlen(user)).c_str());
    }
    return found;
}

bool CtrlServer::checkNotRunning(CtrlConnection& connection) {
    if (lock_holder_ == &connection) {
        return true;
    }
    const ControllerUse controller;
    if (controller && controller->running) {
        reply(connection, "ERROR: Controller is running");
        return false;
    }
    return true;
}

// A holder logged out by a failed USER keeps the lock but has no account name.
const char* CtrlServer::holderName() const {
    const int index = lock_holder_->user_index;
    return index >= 0 && index < kAccounts ? accounts_[index].user : "";
}

void CtrlServer::lock(CtrlConnection& connection) {
    if (lock_holder_ == &connection) {
        reply(connection, "OK: Controller already locked");
    } else if (lock_holder_) {
        reply(connection, "ERROR: Controller locked by user '%s'", holderName());
    } else {
        lock_holder_ = &connection;
        reply(connection, "OK: Controller locked");
    }
}

void CtrlServer::unlock(CtrlConnection& connection) {
    if (lock_holder_ && lock_holder_ != &connection) {
        reply(connection, "ERROR: Controller locked by user '%s'", holderName());
        return;
    }
    lock_holder_ = nullptr;
    reply(connection, "OK: Controller unlocked");
}

void CtrlServer::notServed(CtrlConnection& connection) {
    reply(connection, "ERROR: Invalid Command !");
}

namespace {

void ctrlAppendHelpLine(std::string& text, const char* name, const char* help) {
    char line[CtrlServer::kReplyBufferSize];
    const int length = snprintf(line, sizeof line, "  %18s - %s\r\n", name, help);
    text.append(line, size_t(std::clamp(length, 0, int(sizeof line) - 1)));
}

}  // namespace

// The whole list goes out as one reply: sent line by line, a client reading as fast as the server
// writes costs a system call and a packet for each of its hundred lines.
void CtrlServer::help(CtrlConnection& connection) {
    std::string text =
        std::string("qorcontrol version ") + kProgramVersion + "\r\n" + kCtrlMakerLine + "\r\n\n\rHelp:\r\n";
    ctrlAppendHelpLine(text, "Exit", "Exit/Quit/Bye/Logout");
    ctrlAppendHelpLine(text, "User", "User username password");
    for (const CtrlCommand* row = g_ctrl_commands; row->name; ++row) {
        ctrlAppendHelpLine(text, row->name, row->help);
    }
    queue(connection, text.data(), text.size());
}

void CtrlServer::reply(CtrlConnection& connection, const char* format, ...) {
    if (connection.socket < 0) {
        return;
    }
    char text[kReplyBufferSize];
    va_list args;
    va_start(args, format);
    const int formatted = vsnprintf(text, kReplyBufferSize - 2, format, args);  // room for CR LF
    va_end(args);
    const size_t length = formatted < 0 ? 0 : std::min(size_t(formatted), kReplyBufferSize - 3);
    text[length] = '\r';
    text[length + 1] = '\n';
    queue(connection, text, length + 2);
}

void CtrlServer::sendRaw(CtrlConnection& connection, const char* text) {
    queue(connection, text, strlen(text));
}

const char* CtrlServer::firstToken(char* line) {
    split_next_ = line;
    return nextToken();
}

const char* CtrlServer::nextToken() {
    if (!split_next_) {
        return nullptr;
    }
    char* start = split_next_ + strspn(split_next_, kCtrlSeparators);
    if (*start == '\0') {
        split_next_ = nullptr;
        return nullptr;
    }
    char* end = start + strcspn(start, kCtrlSeparators);
    split_next_ = *end ? end + 1 : end;
    *end = '\0';
    return start;
}

bool CtrlServer::nextInt(int& value) {
    const char* word = nextToken();
    if (!word) {
        return false;
    }
    // As atoi reads it, but a number beyond int's range stays at its end instead of wrapping.
    const long number = strtol(word, nullptr, 10);
    value = int(std::max(long(INT_MIN), std::min(long(INT_MAX), number)));
    return true;
}

bool CtrlServer::nextDouble(double& value) {
    const char* word = nextToken();
    if (!word) {
        return false;
    }
    value = strtod(word, nullptr);
    return true;
}
