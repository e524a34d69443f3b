// The weak-reference notice that tells a test its window was destroyed, not only hidden.
#pragma once

#include <glib-object.h>

// Sets the bool that `gone` points to.
inline void noteGone(gpointer gone, GObject*) {
    *static_cast<bool*>(gone) = true;
}
