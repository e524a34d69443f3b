#include "tests/dialogs/test_catalogue.h"

#include "dialogs/dialog_layout.h"

#include <libintl.h>

#include <clocale>

// GNU gettext's own way of hearing that LANGUAGE changed: its cache of translations goes.
extern "C" int _nl_msg_cat_cntr;

namespace testsupport {

TestCatalogue::TestCatalogue() : messagesLocale_(setlocale(LC_MESSAGES, nullptr)) {
    language_.emplace("LANGUAGE", std::string("xx"));
    bindtextdomain(kTextDomain, QOR_TEST_LOCALE_DIR);
    bind_textdomain_codeset(kTextDomain, "UTF-8");
    setlocale(LC_MESSAGES, "C.UTF-8");
    ++_nl_msg_cat_cntr;
}

TestCatalogue::~TestCatalogue() {
    language_.reset();
    setlocale(LC_MESSAGES, messagesLocale_.c_str());
    ++_nl_msg_cat_cntr;
}

}  // namespace testsupport
