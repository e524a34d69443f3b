// Operations that stand in until they are built: each does the least its callers rely on (no motion,
// neutral answers) and moves to a file of its own, whole, when its turn comes.
#include "control/controller_feed.h"
#include "drivers/dummy_driver.h"
#include "platform/program_log.h"

#include <algorithm>
#include <cmath>
#include <iterator>

// The bus-drive controller.
