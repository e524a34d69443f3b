// The work area's rulers draw their own ticks: GTK 2's vertical ruler stacks a label's digits one
// above the other, where labels overlap and a minus sign reads as one more tick. Here both rulers
// write their labels as numbers, the vertical one's turned a quarter round, spaced by their widths
// (app/ruler_marks.h).
#pragma once

// Gives every horizontal and vertical ruler of the process this drawing; once is enough.
void installRulerDrawing();
