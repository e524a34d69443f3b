/* The test PLC's scenarios: numeric register 15 picks one. Every scenario also counts its cycles in
 * register 0, and takes its values from registers 1 to 3. */
#ifndef TEST_PLC_SCENARIOS_H
#define TEST_PLC_SCENARIOS_H

enum TestPlcScenario {
    kScenarioIdle = 0,
    kScenarioStop = 1,                  /* raises the stop flag */
    kScenarioPause = 2,                 /* raises the paused flag */
    kScenarioCorrection = 3,            /* Z increment register 1, B increment register 2 */
    kScenarioIntensity = 4,             /* intensity register 1 */
    kScenarioFrequency = 5,             /* frequency register 1 */
    kScenarioManual = 6,                /* manual-motion X, Y, Z registers 1 to 3 */
    kScenarioSerialOut = 7,             /* channel register 1, bit count register 2 */
    kScenarioError = 8,                 /* raises "boom" */
    kScenarioOutputs = 9,               /* toggles output register 1; register 2 is the write flag */
    kScenarioBlock = 10,                /* waits inside the cycle until released (see plc_test_release) */
    kScenarioRefuse = 11,               /* installs a hook that refuses every trajectory */
    kScenarioNoHook = 12,               /* removes the hook */
    kScenarioReadInputs = 13,           /* asks for the inputs and analog input 3; puts input 5 and that value
                                           into registers 1 and 2 */
    kScenarioKeepRecord = 14,           /* changes nothing but the count */
    kScenarioRefuseSixAxisPastHalf = 15 /* installs a hook that refuses a six-axis record whose X
                                           lies beyond 0.5 mm, and accepts everything else */
};

#endif
