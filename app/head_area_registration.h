// This head's place on a shared table: where it stands must be an area the master head granted, or
// another head could move into it.
#pragma once

// Registers the head's current position as its requested point on the shared working-area server:
// with the head's tool, or as the head itself (any_state, which also allows a running controller).
// True when granted or when the table is not shared; false without a controller, while it must home,
// and when refused or no server answers, which report shows the operator.
bool registerHeadOnSharedArea(bool report, bool any_state);
