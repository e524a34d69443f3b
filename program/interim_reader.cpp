// What stands in for the program reader and the preview until they are built: the file is opened
// and closed without reading a line, and a preview is not built. Each moves to its own file, whole, when its
// turn comes.
#include "program/cnc_program.h"

void CncProgram::readFile(const char* file, const PathPoint* start) {
    FILE* f = prepareRead(file, start);
    if (!f) {
        return;
    }
    fclose(f);
    reading = false;
    reset();
}

void CncProgram::buildPreview() {}
