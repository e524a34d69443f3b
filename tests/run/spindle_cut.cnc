G21 G90 G54
(Tool 1 down with its spindle on, 8 s while the window's sampler reads its current, then a cut of 4)
(mm: a current over its limit lowers the feed from the cut's start)
T1
M3 S50
G0 X20 Y20 Z5
G1 Z-1 F300
M10
G4 P8000
G1 X24 F1200
M11
M5
M30
