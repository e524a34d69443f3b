// The drives' rotor positions and home offsets as homing asks for them.
#include "control/controller_feed.h"

bool QorControlFeed::findRotorPositions(int values[kDrives]) {
    return readRotorPositions(values);
}

void QorControlFeed::checkHomeEncoderOffsets(QorControlAxis*) {}
