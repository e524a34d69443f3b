(PROG_G87: back boring. With the spindle stopped the head moves off the hole's centre by I, J,)
(rapids down through the hole to the level K under the part and back onto the centre, starts)
(the spindle and feeds up to Z, the top of the back bore. Then it stops the spindle, moves off)
(the centre again, rapids up to the return level and back onto the centre, and starts the)
(spindle. I and J must let the tool pass through the hole with the spindle stopped.)
(Words: #1012 return level, #1015 Z top of the bore, #1016 feed per minute, #1025 I and #1026 J)
(the shift off the centre, #1027 K the level under the part.)
(The head stands over the hole at the return level #1012 when the program starts.)
(Under G98 the R level is not passed on: #1012 is then the level before the cycle, so the)
(cycle feeds from there. The cycles drill along Z in every plane. The caller's work offset)
(#1100, G54 to G59, holds here too.)
(A Z not below the return level, a K not below Z, or a feed not above 0, moves nothing.)
N1 M201 L900 I NOT[[#1015 < #1012] AND [#1016 > 0] AND [#1027 < #1015]]
N2 G[53 + [[#1100 > 53] AND [#1100 < 60]] * [#1100 - 53]]
N10 M5
N20 G91 G0 X#1025 Y#1026
N30 G90 G0 Z#1027
N40 G91 G0 X-#1025 Y-#1026
N50 G90 M3
N60 G1 Z#1015 F#1016
N70 M5
N80 G91 G0 X#1025 Y#1026
N90 G90 G0 Z#1012
N100 G91 G0 X-#1025 Y-#1026
N110 G90 M3
N900
