// The layers of the work-area frame, each drawn on the current GL context through g_gl_canvas, in
// the order the frame calls them: what is drawn later lies on top.
#pragma once

// The engraving image and its frame, with its corners while the image is being positioned.
void drawEngraveImageLayer();
// The lines the operator is drawing or the contour points being added.
void drawDrawnPointsLayer();
// The table's travel and the enabled working areas.
void drawTableLayer();
// The areas the master's command server granted to the heads of a shared table, with a cross at the
// other head's point.
void drawSharedAreasLayer();
// The current job, then the selection highlighted.
void drawJobLayer();
// The rubber band of a drag.
void drawRubberBandLayer();
