// What stands in for the program reader and the builders until they are built: the file is opened
// and closed without reading a line, a message becomes its action, and a path or preview is not
// built. Each moves to its own file, whole, when its turn comes.
#include "program/cnc_program.h"
#include "program/machine_actions.h"

void CncProgram::readFile(const char* file, const PathPoint* start) {
    FILE* f = prepareRead(file, start);
    if (!f) {
        return;
    }
    fclose(f);
    reading = false;
    reset();
}

void CncProgram::flushPath() {}

void CncProgram::addMessage(int type, const char* text) {
    actions.push_back(std::make_unique<messageAction>(curr.n, type, text));
}

void CncProgram::buildPreview() {}
