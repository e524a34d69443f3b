/* A soft PLC for the host's tests: each cycle plays the scenario numeric register 15 names. */
#include "control/qorplc.h"
#include "tests/control/plc/modules/scenarios.h"

#include <sched.h>
#include <stdatomic.h>

/* Carries out one numbered action on the shared record per cycle, so that a test can make the PLC
   do a single thing and watch how the host responds. The cycle is counted before the action is
   chosen, so a blocked cycle counts too. Two atomic flags form a handshake for the blocking
   scenario: the cycle's thread waits in here while a test on another thread watches and then
   releases it. */
static atomic_int g_waiting;
static atomic_int g_released;

/* For the blocking scenario: the test sees the PLC waiting, then lets it go. */
int plc_test_waiting(void) {
    return atomic_load(&g_waiting);
}

void plc_test_release(void) {
    atomic_store(&g_released, 1);
}

static bool refuse(int count, const plc_point3d* points, const void* points6, int tool, bool tool_on,
                   int second_head, const plc_point3d* offset) {
    (void)count, (void)points, (void)points6, (void)tool, (void)tool_on, (void)second_head, (void)offset;
    return false;
}

/* A six-axis record begins with its X, Y, Z, A, B, C as doubles. */
static bool refuse_six_axis_past_half(int count, const plc_point3d* points, const void* points6, int tool,
                                      bool tool_on, int second_head, const plc_point3d* offset) {
    (void)points, (void)tool, (void)tool_on, (void)second_head, (void)offset;
    /* Null points6 or a count of 0 is accepted before any record is read. Only the first record's
       X decides: 0.5 passes, 0.6 is refused. */
    return !(points6 && count > 0 && ((const double*)points6)[0] > 0.5);
}

static void block(void) {
    /* The release is cleared before g_waiting is raised. In the other order, a release sent as
       soon as the wait is seen could be wiped, and the loop would never end. */
    atomic_store(&g_released, 0);
    atomic_store(&g_waiting, 1);
    while (!atomic_load(&g_released)) {
        sched_yield();
    }
    atomic_store(&g_waiting, 0);
}

static void toggle_output(PlcSharedRecord* r) {
    const int n = (int)r->registers[1];
    r->write_outputs = r->registers[2] != 0;
    /* Toggles even when the write flag is 0, which gives the host a changed output without the
       request to write it. */
    r->outputs[n] = !r->outputs[n];
}

static void serial_out(PlcSharedRecord* r) {
    r->serial_out_channel = (int)r->registers[1];
    r->serial_out_count = (int)r->registers[2];
    for (int i = 0; i < PLC_SERIAL_OUT_BITS; ++i) {
        r->serial_out_bits[i] = (uint8_t)(i % 2);
    }
}

void plc_cycle(PlcSharedRecord* r) {
    r->registers[0] += 1;
    const double* value = r->registers;
    switch ((int)r->registers[15]) {
        case kScenarioStop:
            r->stop = 1;
            break;
        case kScenarioPause:
            r->paused = 1;
            break;
        case kScenarioCorrection:
            r->z_correction = value[1];
            r->b_correction = value[2];
            break;
        case kScenarioIntensity:
            r->intensity = value[1];
            break;
        case kScenarioFrequency:
            r->frequency = (int)value[1];
            break;
        case kScenarioManual:
            r->manual_x = value[1];
            r->manual_y = value[2];
            r->manual_z = value[3];
            break;
        case kScenarioSerialOut:
            serial_out(r);
            break;
        case kScenarioError:
            r->error_text = "boom";
            break;
        case kScenarioOutputs:
            toggle_output(r);
            break;
        case kScenarioBlock:
            block();
            break;
        case kScenarioRefuse:
            r->trajectory_hook = refuse;
            break;
        case kScenarioRefuseSixAxisPastHalf:
            r->trajectory_hook = refuse_six_axis_past_half;
            break;
        case kScenarioNoHook:
            r->trajectory_hook = 0;
            break;
        case kScenarioReadInputs:
            /* The request and the copy share a cycle, so the registers get what the record held
               before this request was served. */
            r->read_inputs = 1;
            r->analog_requests[3] = 1;
            r->registers[1] = r->inputs[5];
            r->registers[2] = r->analog_values[3];
            break;
        default:
            break;
    }
}
