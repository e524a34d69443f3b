/* The soft PLC of the host's benchmark: it does nothing, so what is timed is the host's own work. */
#include "control/qorplc.h"

void plc_cycle(PlcSharedRecord* record) {
    (void)record;
}
