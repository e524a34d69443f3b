// The work area's projection and the rulers beside it.
#pragma once

#include "app/view_box.h"

// Shows the box: the model-view matrix becomes its orthographic projection (the projection matrix
// stays the identity, and all work-area drawing composes on the model-view), the canvas takes its
// bounds and the rulers their ranges. Nothing while the work area is hidden, fully obscured or
// iconified. The program ends with status 1 when the main window has no rulers.
void applyViewProjection(const ViewBox& box);
// The fixed GL state of the views: no smoothing, blending, lighting, depth test or fog; flat shading,
// a black clear colour. For the GL context that is current.
void initGlState();
// The rulers are looked up again in the next main window.
void forgetWorkAreaRulers();
