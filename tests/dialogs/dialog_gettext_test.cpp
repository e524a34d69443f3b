// The settings dialog's text lookup gives what the catalogue's own lookup gives, nothing more.
#include <gtest/gtest.h>

#include "dialogs/dialog_gettext.h"
#include "dialogs/dialog_layout.h"
#include "tests/dialogs/test_catalogue.h"

#include <libintl.h>

#include <string>

TEST(DialogGettext, ForwardsToTheCatalogueOfTheDomain) {
    const char* const untranslated = "Not in the catalogue.";
    EXPECT_EQ(dialogGettext(kTextDomain, untranslated), untranslated);  // the caller's own literal

    testsupport::TestCatalogue catalogue;
    EXPECT_STREQ(dialogGettext(kTextDomain, "Head:"), "Tête :");
    EXPECT_EQ(dialogGettext(kTextDomain, untranslated), untranslated);
    EXPECT_EQ(dialogGettext("another_domain", "Head:"), std::string("Head:"));
    // Exactly dgettext, even for the empty text, which the catalogue answers with its header: the
    // builders never look it up.
    EXPECT_EQ(dialogGettext(kTextDomain, ""), dgettext(kTextDomain, ""));
    EXPECT_NE(std::string(dialogGettext(kTextDomain, "")), "");
}
