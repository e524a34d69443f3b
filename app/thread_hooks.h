// Platform hooks around machine work and the small thread entries main starts.
#pragma once

// Called with true by every worker before its machine work and with false by main at start-up; the
// result goes into g_machine_work_result. No platform work is needed here: true.
bool machineWorkHook(bool starting);
// Called by the jog command once its worker has started and when its wait loop has ended.
void jogLoopStartHook();
void jogLoopEndHook();
// The bus-drive controller's jog divides the tick rate by 10 when true, by 20 when false: false.
bool platformFlagHook();
// The OPC UA placeholder's entry: there is no OPC UA server, so it only clears g_opcua_server_running.
void* opcUaServerThread(void* argument);
// The jog dialog exists and is shown (GTK thread).
bool isJogDialogVisible();
