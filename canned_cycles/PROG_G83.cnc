(PROG_G83: peck drilling. Feeds down one peck Q at a time, rapids back to the return level)
(after each peck to clear the chips, and rapids down again to a tenth of a peck above the)
(depth reached. The last peck feeds to the depth.)
(Words: #1012 return level, #1015 depth Z, #1016 feed per minute, #1029 Q peck.)
(The head stands over the hole at the return level #1012 when the program starts.)
(Under G98 the R level is not passed on: #1012 is then the level before the cycle, so the)
(cycle feeds from there. The cycles drill along Z in every plane. The caller's work offset)
(#1100, G54 to G59, holds here too.)
(A peck of 0 or less, or none, drills in one feed. At most a thousand pecks: a smaller peck)
(grows to a thousandth of the depth.)
(A depth not below the return level, or a feed not above 0, moves nothing.)
N1 M201 L900 I NOT[[#1015 < #1012] AND [#1016 > 0]]
N2 G[53 + [[#1100 > 53] AND [#1100 < 60]] * [#1100 - 53]]
N10 #100 = [#1012 - #1015]
N11 #101 = #100
N12 M201 L16 I NOT[#1029 > 0]
N13 #101 = [#100 / 1000]
N14 M201 L16 I NOT[#1029 > #101]
N15 #101 = #1029
N16 #102 = [FUP[#100 / #101] - 1]
N17 #103 = 0
N18 M201 L30 I NOT[#102 > 0]
N20 #103 = [#103 + 1]
N21 G1 Z[#1012 - #103 * #101] F#1016
N22 G0 Z#1012
N23 G0 Z[#1012 - #103 * #101 + #101 / 10]
N24 M201 L20 K#102
N30 G1 Z#1015 F#1016
N31 G0 Z#1012
N900
