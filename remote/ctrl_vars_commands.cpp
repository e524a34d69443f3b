// The variable commands: the controller's 16 logic and 16 numeric variables, which remote programs
// share with the soft PLC and running programs. None has the busy check, so they work while a job
// runs; each variable is one atomic store or load. Values travel as ints: a written value is read as
// an int, a numeric variable is reported truncated to one.
#include "remote/ctrl_server.h"

#include "control/controller.h"
#include "remote/remote_motion.h"

#include <climits>
#include <cmath>

namespace {

constexpr int kMaxVarList = 8;

// One kind of variable: how a value is stored and how it is reported.
struct VarsKind {
    void (*store)(QorControl& controller, int var, int value);
    int (*load)(QorControl& controller, int var);
};

// A program or the PLC may leave any double here; one beyond int's range (or not a number) would
// make the cast undefined, so it is held to the range and NaN reports 0.
int varsCmdTruncated(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    return value <= INT_MIN ? INT_MIN : value >= INT_MAX ? INT_MAX : int(value);
}

const VarsKind kLogicVars{
    [](QorControl& c, int var, int value) { c.plcFlags[var] = value != 0; },
    [](QorControl& c, int var) { return int(c.plcFlags[var].load()); },
};

const VarsKind kNumericVars{
    [](QorControl& c, int var, int value) { c.numericRegisters[var] = double(value); },
    [](QorControl& c, int var) { return varsCmdTruncated(c.numericRegisters[var].load()); },
};

bool varsCmdNextVar(CtrlServer& server, int& var) {
    return server.nextInt(var) && var >= 0 && var < QorControl::kPlcFlags;
}

bool varsCmdNextCount(CtrlServer& server, int& count) {
    return server.nextInt(count) && count >= 1 && count <= kMaxVarList;
}

// Pairs before a bad one stay written: the caller learns of the failure, not how far it got.
void varsCmdSetList(CtrlServer& server, CtrlConnection& connection, const VarsKind& kind) {
    int count = 0;
    if (!varsCmdNextCount(server, count)) {
        server.reply(connection, "ERROR: Invalid number of vars (1-8).");
        return;
    }
    const WaitedController controller(server);
    if (!controller) {
        return;
    }
    for (int i = 0; i < count; ++i) {
        int var = 0;
        int value = 0;
        if (!varsCmdNextVar(server, var)) {
            server.reply(connection, "ERROR: Invalid var.");
            return;
        }
        if (!server.nextInt(value)) {
            server.reply(connection, "ERROR: No Value");
            return;
        }
        kind.store(*controller, var, value);
    }
    server.reply(connection, "OK: %d Vars written.", count);
}

void varsCmdReadList(CtrlServer& server, CtrlConnection& connection, const VarsKind& kind) {
    int count = 0;
    if (!varsCmdNextCount(server, count)) {
        server.reply(connection, "ERROR: Invalid number of vars (1-8).");
        return;
    }
    const WaitedController controller(server);
    if (!controller) {
        return;
    }
    int values[kMaxVarList] = {};
    for (int i = 0; i < count; ++i) {
        int var = 0;
        if (!varsCmdNextVar(server, var)) {
            server.reply(connection, "ERROR: Invalid var.");
            return;
        }
        values[i] = kind.load(*controller, var);
    }
    server.reply(connection, "OK: Vars = [ %d %d %d %d %d %d %d %d ]", values[0], values[1], values[2],
                 values[3], values[4], values[5], values[6], values[7]);
}

void varsCmdSet(CtrlServer& server, CtrlConnection& connection, const VarsKind& kind) {
    int var = 0;
    int value = 0;
    if (!varsCmdNextVar(server, var)) {
        server.reply(connection, "ERROR: Invalid var.");
        return;
    }
    if (!server.nextInt(value)) {
        server.reply(connection, "ERROR: No Value");
        return;
    }
    const WaitedController controller(server);
    if (!controller) {
        return;
    }
    kind.store(*controller, var, value);
    server.reply(connection, "OK: Var %d = %d", var, kind.load(*controller, var));
}

void varsCmdRead(CtrlServer& server, CtrlConnection& connection, const VarsKind& kind) {
    int var = 0;
    if (!varsCmdNextVar(server, var)) {
        server.reply(connection, "ERROR: Invalid var.");
        return;
    }
    const WaitedController controller(server);
    if (!controller) {
        return;
    }
    server.reply(connection, "OK: Var %d = %d", var, kind.load(*controller, var));
}

}  // namespace

void CtrlServer::setLogicVars(CtrlConnection& connection) {
    varsCmdSetList(*this, connection, kLogicVars);
}
void CtrlServer::readLogicVars(CtrlConnection& connection) {
    varsCmdReadList(*this, connection, kLogicVars);
}
void CtrlServer::setLogicVar(CtrlConnection& connection) {
    varsCmdSet(*this, connection, kLogicVars);
}
void CtrlServer::readLogicVar(CtrlConnection& connection) {
    varsCmdRead(*this, connection, kLogicVars);
}
void CtrlServer::setNumericVars(CtrlConnection& connection) {
    varsCmdSetList(*this, connection, kNumericVars);
}
void CtrlServer::readNumericVars(CtrlConnection& connection) {
    varsCmdReadList(*this, connection, kNumericVars);
}
void CtrlServer::setNumericVar(CtrlConnection& connection) {
    varsCmdSet(*this, connection, kNumericVars);
}
void CtrlServer::readNumericVar(CtrlConnection& connection) {
    varsCmdRead(*this, connection, kNumericVars);
}
