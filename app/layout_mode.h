// The main window's layout: 0 minimal (work area and rulers hidden), 1 normal, 2 normal and
// maximised. The views skip what only a shown work area needs while it is 0.
#pragma once

inline int g_layout_mode = 1;
