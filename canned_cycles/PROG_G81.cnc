(PROG_G81: drilling. Feeds to the depth, then rapids back to the return level.)
(Words: #1012 return level, #1015 depth Z, #1016 feed per minute.)
(The head stands over the hole at the return level #1012 when the program starts.)
(Under G98 the R level is not passed on: #1012 is then the level before the cycle, so the)
(cycle feeds from there. The cycles drill along Z in every plane. The caller's work offset)
(#1100, G54 to G59, holds here too.)
(A depth not below the return level, or a feed not above 0, moves nothing.)
N1 M201 L900 I NOT[[#1015 < #1012] AND [#1016 > 0]]
N2 G[53 + [[#1100 > 53] AND [#1100 < 60]] * [#1100 - 53]]
N10 G1 Z#1015 F#1016
N20 G0 Z#1012
N900
