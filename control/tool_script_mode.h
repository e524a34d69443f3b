// The modes a tool script is run in (`QorControl::runToolScript`): the script learns from its mode
// whether a tool, a spindle or the second head's parking is switched.
#pragma once

enum ToolScriptMode {
    kScriptToolOff = 0,
    kScriptToolOn = 1,
    kScriptToolOnAgain = 2,
    kScriptSpindleOff = 3,
    kScriptSpindleOn = 4,
    kScriptHeadPark = 10,
};
