G21 G90 G54
(Tool 2 works with the second spindle; taking tool 1 back selects the first spindle again, whose)
(current is read at once. Tool 1 then cuts 2 mm: a current over its limit lowers the feed from there)
T2
M3 S50
G0 X20 Y20 Z1
G1 Z-0.5 F300
G1 X20.5 F1200
G0 Z1
T1
M3 S50
G0 X20 Y20 Z1
G1 Z-0.5 F300
G1 X22 F1200
G0 Z1
M5
M30
