/*
 * Routes each I/O call by its number: a number in this driver's range becomes one PLC request made
 * under the lock, and other numbers pass to the next driver in the chain. Requests for bits and
 * words report their result through noteOutcome, so a failure surfaces later through pollError and
 * getErrorText rather than at the call itself. Bit transfers also refresh the state kept in the
 * address map, which lets a cached output read answer without using the line.
 */
#include "drivers/melsec_driver.h"

#include "platform/program_log.h"

#include <algorithm>
#include <cstdio>

IBMelSecNet::IBMelSecNet(const char* deviceName, int baudRate) : baudRate(baudRate), deviceName(deviceName) {
    reset();
}

IBMelSecNet::~IBMelSecNet() {
    melsecClosePort(port);
}

void IBMelSecNet::loadAddressMap(const char* texts) {
    for (unsigned i = 0; i < kIoCount; ++i) {
        const char* text = texts + i * kAddressTextStride;
        MelsecAddress& entry = addressMap[i];
        // Cleared first, so a text that does not parse leaves station 0 and an empty name, not the
        // previous mapping. "3:M0100" gives station 3 and device "M0100"; five characters and the
        // terminator fill the array exactly.
        entry.station = 0;
        entry.device[0] = '\0';
        if (sscanf(text, "%d:%5s", &entry.station, entry.device) < 2) {
            fprintf(g_log_file, "Wrong melsecnet address: '%s'\n", text);
        }
    }
}

void IBMelSecNet::reset() {
    {
        // Held only while the port is replaced, and released before the rest of the chain resets.
        std::lock_guard<std::recursive_mutex> hold(lock);
        melsecClosePort(port);
        port = melsecOpenPort(deviceName.c_str(), baudRate);
        commError = !port;
    }
    if (next) {
        next->reset();
    }
}

bool IBMelSecNet::checkHardware() {
    return !commError && pcTypeAnswered();
}

// Asked before start-up is over, so it does not look at commError: the answer alone tells.
bool IBMelSecNet::isReady() {
    return pcTypeAnswered();
}

bool IBMelSecNet::pollError(bool full) {
    // Only a full poll asks further down the chain; otherwise this driver's own flag is the whole
    // answer.
    if (full && next && next->pollError(true)) {
        return true;
    }
    return commError;
}

const char* IBMelSecNet::getErrorText() {
    if (commError) {
        return "MelSecNet communication error";
    }
    return next ? next->getErrorText() : nullptr;
}

void IBMelSecNet::clearError() {
    // The port is not reopened here: if it is closed, the next request sets the flag again.
    commError = false;
    if (next) {
        next->clearError();
    }
}

bool IBMelSecNet::readInput(unsigned n, int* queueLevel) {
    if (std::optional<bool> virtualValue = readVirtualInput(n)) {
        return *virtualValue;
    }
    if (queueLevel) {
        *queueLevel = 0;
    }
    if (!owns(n)) {
        return next ? next->readInput(n, nullptr) : false;
    }
    std::lock_guard<std::recursive_mutex> hold(lock);
    MelsecAddress& entry = addressOf(n);
    int value = 0;
    // A closed port skips the request and counts as a failure; value then stays 0, and so does the
    // cached state.
    noteOutcome(port && melsecReadBit(*port, entry.station, kMelsecLocalPc, entry.device, &value));
    entry.state = value;
    return value != 0;
}

int IBMelSecNet::readAnalogInput(unsigned n) {
    if (!owns(n)) {
        return next ? next->readAnalogInput(n) : 0;
    }
    std::lock_guard<std::recursive_mutex> hold(lock);
    const MelsecAddress& entry = addressOf(n);
    int value = 0;
    noteOutcome(port && melsecReadWord(*port, entry.station, kMelsecLocalPc, entry.device, &value));
    return value;
}

void IBMelSecNet::writeAnalogOutput(unsigned n, int value) {
    if (!owns(n)) {
        if (next) {
            next->writeAnalogOutput(n, value);
        }
        return;
    }
    std::lock_guard<std::recursive_mutex> hold(lock);
    const MelsecAddress& entry = addressOf(n);
    noteOutcome(port && melsecWriteWord(*port, entry.station, kMelsecLocalPc, entry.device, value));
}

void IBMelSecNet::writeOutput(unsigned n, bool on) {
    if (!owns(n)) {
        if (next) {
            next->writeOutput(n, on);
        }
        return;
    }
    std::lock_guard<std::recursive_mutex> hold(lock);
    MelsecAddress& entry = addressOf(n);
    noteOutcome(port && melsecWriteBit(*port, entry.station, kMelsecLocalPc, entry.device, on));
    // Keeps the requested level whatever the outcome of the request.
    entry.state = on;
}

bool IBMelSecNet::readOutput(unsigned n, bool cached) {
    if (!owns(n)) {
        return next ? next->readOutput(n, cached) : false;
    }
    // The cached path takes no lock, which is why state is atomic. The other path asks the PLC and
    // refreshes state on the way.
    return cached ? addressOf(n).state != 0 : readInput(n, nullptr);
}

void IBMelSecNet::enableDrives(bool on) {
    if (next) {
        next->enableDrives(on);
    }
}

// Serial-out cards, drive positions and drive registers are never this driver's: a card behind it
// in the chain (an extra I/O card) must still be reached.
void IBMelSecNet::serialOut(unsigned card, int bitCount, const unsigned char* bits) {
    if (next) {
        next->serialOut(card, bitCount, bits);
    }
}

void IBMelSecNet::readPositions(int count, int* positions, int* errors, bool chained) {
    if (next) {
        next->readPositions(count, positions, errors, chained);
        return;
    }
    // At the end of the chain the positions read as zero. A negative count becomes 0, since
    // std::fill needs an end that does not precede its start.
    const int channels = std::max(count, 0);
    if (positions) {
        std::fill(positions, positions + channels, 0);
    }
    if (errors) {
        std::fill(errors, errors + channels, 0);
    }
}

int IBMelSecNet::readDriveRegister(int reg) {
    return next ? next->readDriveRegister(reg) : 0;
}

// Gives up after the three sendings of any request, so a silent PLC cannot hold up start-up.
bool IBMelSecNet::pcTypeAnswered() {
    std::lock_guard<std::recursive_mutex> hold(lock);
    int type = 0;
    return port && melsecReadPcType(*port, addressMap[0].station, kMelsecLocalPc, &type);
}

void IBMelSecNet::noteOutcome(bool succeeded) {
    if (!succeeded) {
        commError = true;
    }
}
