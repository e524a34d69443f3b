/*
 * Keeps one atomic pointer to the installed environment and answers with a plain base object
 * whenever that pointer is null.
 */
#include "control/plc_environment.h"

#include <atomic>

namespace {
PlcEnvironment g_without_shell;
std::atomic<PlcEnvironment*> g_plc_environment{nullptr};
}  // namespace

void installPlcEnvironment(PlcEnvironment* environment) {
    g_plc_environment = environment;
}

PlcEnvironment& plcEnvironment() {
    PlcEnvironment* installed = g_plc_environment;
    return installed ? *installed : g_without_shell;
}
