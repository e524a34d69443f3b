// What stands in for the preview until it is built: a preview is not built. It moves to its own
// file, whole, when its turn comes.
#include "program/cnc_program.h"

void CncProgram::buildPreview() {}
