// The operations of the program's actions that stand in until they are built: each does the least
// its callers rely on (no motion, neutral answers) and moves to a file of its own, whole, when its
// turn comes.
#include "control/controller.h"
