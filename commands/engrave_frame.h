// Where the engraving image lies on the table: the four corners of its frame, made from the centre,
// the size, the mirroring and the turn the engraving dialog sets. Pure arithmetic, no GUI.
//
// Corners, in millimetres: 0 top left, 1 bottom left, 2 bottom right, 3 top right of the image as it
// would lie unturned and unmirrored; the image's top row runs from corner 0 to corner 3. The frame's
// Z is the centre's less half the relief depth.
#pragma once

#include "persistence/point3d.h"

struct EngraveFrame {
    point3d corners[4];
};

// engrave_mirror's bits.
constexpr int kEngraveMirrorX = 1;
constexpr int kEngraveMirrorY = 2;

// The frame of an image of dimensions (width, height, relief depth) about centre: each corner is
// mirrored first (mirror's bits), then turned by degrees (clockwise seen with Y up, as the dialog's
// rotation runs), then moved to the centre.
EngraveFrame engraveFrameCorners(const point3d& centre, const point3d& dimensions, int mirror,
                                 double degrees);
