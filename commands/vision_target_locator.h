// The outside vision program (the command line locate_cmd): it looks at the camera image for the
// outline of target_image.txt and prints where it found it, as
// "located line <n> center=<x>;<y> rotation=<r> offset=<x>;<y>" in pixels (the image's reference
// point, then the found target's centre). GTK thread: the caller blocks while the program runs.
#pragma once

#include "persistence/point3d.h"

// Runs the program up to four times until an answer holds all four numbers; offset is then the
// target's place from the image centre in mm (X and Y, each changing sign when
// QORCONTROL_VISION_MIRROR_X or _Y is set, even empty; Z 0), written to the program log, and true.
// False after four unusable answers, or at once after telling the operator when the program cannot
// be started; offset is then unchanged. A value that is no finite number is passed on as it is.
bool runVisionLocator(point3d& offset);
