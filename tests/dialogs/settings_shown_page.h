// The tests of a settings page past the first: the page brought to the front before keys are sent, since
// GTK realizes a notebook page's widgets, and lets them take events, only once the page is shown.
#pragma once

#include "tests/dialogs/settings_page_fixture.h"

class SettingsShownPageTest : public SettingsPageTest {
  protected:
    void showPage(int page) {
        show();
        gtk_notebook_set_current_page(GTK_NOTEBOOK(named("notebook")), page);
        EXPECT_TRUE(testsupport::pumpUntil([] { return !gtk_events_pending(); }));
    }
};
