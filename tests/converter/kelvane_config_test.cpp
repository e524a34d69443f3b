// kelvane's settings, read from c:/vantrel/etc/kelvane.xml under the mapped drives.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <utility>

#include "converter/cnv_main.h"
#include "converter/cnv_prefs.h"
#include "platform/paths.h"
#include "tests/support/temp_dir.h"

using testsupport::ScopedEnv;
using testsupport::TempDir;

namespace {

// The settings of a run without a configuration file, spelled out.
CnvSettings defaults() {
    // Builds small XML configuration files under a temporary drive folder, loads them through
    // cnvLoadSettings and compares the outcome with a complete set of defaults. The defaults are
    // written out by hand rather than taken from a fresh object, so a changed default makes a test
    // fail. Tests alter a copy of them for the keys their file sets, which also proves that the
    // other keys stayed as they were.
    CnvSettings settings;
    settings.sort_tools = false;
    settings.inv_sort_tools = true;
    settings.keep_entry_point = true;
    settings.optimize_part_lines = true;
    settings.start_on_ur = false;
    settings.sort_parts = false;
    settings.xml_output = false;
    settings.output_pick_info = false;
    settings.pick_info_color = -1;
    settings.common_cut_tol = 0.1;
    settings.vedevi_cut = false;
    settings.read_dxf_text = false;
    return settings;
}

// Copies the settings into a tuple so that one comparison covers them all. A setting left out of
// this list would go unchecked.
auto fields(const CnvSettings& s) {
    return std::make_tuple(s.sort_tools, s.inv_sort_tools, s.keep_entry_point, s.optimize_part_lines,
                           s.start_on_ur, s.sort_parts, s.xml_output, s.output_pick_info, s.pick_info_color,
                           s.common_cut_tol, s.vedevi_cut, s.read_dxf_text);
}

// A storable document: the header announcing count objects (itself included), then the objects.
std::string document(int count, const std::string& objects) {
    // The count is taken as given and not derived from the objects, so callers must add one for
    // the header: a file with one object passes 2.
    return "<?xml version=\"1.0\"?>\n<storable-file><object id=\"0\" class=\"STORABLE-HEADER\">"
           "<int name=\"num-objects\">" +
           std::to_string(count) + "</int></object>" + objects + "</storable-file>\n";
}

std::string object(int id, const std::string& className, const std::string& attributes) {
    return "<object id=\"" + std::to_string(id) + "\" class=\"" + className + "\">" + attributes +
           "</object>";
}

std::string configFile(const std::string& attributes) {
    // The header has id 0, so the single object gets id 1 and the count is 2.
    return document(2, object(1, "qorcnv-config", attributes));
}

class KelvaneConfig : public testing::Test {
  protected:
    // Must be declared before drivesEnv, whose initialiser asks it for the path. Destruction runs
    // in reverse, so the folder outlasts the variable that points to it.
    TempDir drives;
    ScopedEnv drivesEnv{"QORCONTROL_DRIVES", drives.path()};

    std::unique_ptr<VPrefs> load(const std::string& text) {
        // The drive mapping set by drivesEnv puts c:/vantrel/etc inside the temporary folder.
        // Calling load again overwrites the file, so one test can try several texts in turn.
        platform::makeFolders("c:/vantrel/etc");
        testsupport::writeFile(platform::mapPath(kCnvConfigPath), text);
        return load();
    }
    std::unique_ptr<VPrefs> load() {
        // cnvLoadSettings returns a raw pointer that the caller owns.
        std::unique_ptr<VPrefs> settings(cnvLoadSettings());
        EXPECT_EQ(settings->stored, 0) << "the settings must never be saved";
        return settings;
    }
};

TEST_F(KelvaneConfig, NoFileGivesTheDefaults) {
    EXPECT_EQ(fields(*load()), fields(defaults()));
}

TEST_F(KelvaneConfig, AKeyTheFileLacksKeepsItsDefault) {
    CnvSettings expected = defaults();
    // Zero differs from the default 0.1, so this tells a key that is present with value 0 from one
    // that is absent.
    expected.common_cut_tol = 0;
    EXPECT_EQ(fields(*load(configFile("<double name=\"common_cut_tol\">0</double>"))), fields(expected));

    expected = defaults();
    expected.output_pick_info = true;
    expected.pick_info_color = 3;
    // True by default, so this is the key that shows False in the file really switching something
    // off.
    expected.inv_sort_tools = false;
    expected.read_dxf_text = true;
    EXPECT_EQ(fields(*load(configFile("<bool name=\"output_pick_info\">True</bool>"
                                      "<int name=\"pick_info_color\">3</int>"
                                      "<bool name=\"inv_sort_tools\">False</bool>"
                                      "<bool name=\"read_dxf_text\">tRuE</bool>"))),
              fields(expected));
}

TEST_F(KelvaneConfig, OnlyTrueInAnyCaseSwitchesOn) {
    // sort_tools is off by default, so the rows expecting false cannot tell a value read as false
    // from one that was ignored; the rows expecting true prove that the key is read.
    const std::pair<const char*, bool> rows[] = {
        {"TRUE", true}, {"true", true}, {"True", true}, {"1", false}, {"yes", false}, {"False", false},
    };
    for (const auto& [text, on] : rows) {
        const auto settings = load(configFile("<bool name=\"sort_tools\">" + std::string(text) + "</bool>"));
        EXPECT_EQ(settings->sort_tools, on) << text;
    }
}

TEST_F(KelvaneConfig, AValueOfAnotherTypeIsWarnedAboutAndTaken) {
    // Capturing has to start before the load, because the warning is written while the file is
    // read.
    testing::internal::CaptureStderr();
    const auto settings = load(configFile("<int name=\"common_cut_tol\">2</int>"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "warning: \"common_cut_tol\" - type \"int\" instead of \"double\"\n");
    // The integer 2 is converted to the double setting despite the warning.
    EXPECT_EQ(settings->common_cut_tol, 2);
}

TEST_F(KelvaneConfig, AnythingButOneConfigObjectGivesTheDefaults) {
    // Both values differ from the defaults, false and 0.1, so settings taken from a rejected file
    // would show.
    const std::string on = "<bool name=\"sort_tools\">TRUE</bool><double name=\"common_cut_tol\">5</double>";
    // In order: two config objects, an object of another class, a class name that only shares the
    // prefix, a header alone, and XML that breaks off in the middle.
    const std::string files[] = {
        document(3, object(1, "qorcnv-config", on) + object(2, "qorcnv-config", on)),
        document(2, object(1, "polyline", on)),
        document(2, object(1, "qorcnv-other", on)),
        document(1, ""),
        "<storable-file><object id=\"0\"",
    };
    for (const std::string& text : files) {
        testing::internal::CaptureStderr();  // the reader's own complaints
        const auto settings = load(text);
        // Ends the capture within the same round, since googletest allows only one stderr capture
        // at a time and the next round starts another.
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(fields(*settings), fields(defaults())) << text;
    }
}

}  // namespace
