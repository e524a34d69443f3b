// The program's version, taken from the CMake project version so that the storable files, the
// G-code writer and the command server never disagree.
#pragma once

extern const char kProgramVersion[];
