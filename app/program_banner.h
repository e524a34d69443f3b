// The program's banner: the line the status bar shows when the program has started, and again after
// the settings are accepted.
#pragma once

const char* programBanner();
