// The font search over FONTPATH (and WINDIR), the sorted list and the look-ups.
#include "converter/fonts/text_font_list.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "converter/fonts/text_font.h"
#include "platform/process.h"
#include "tests/support/temp_dir.h"

using testsupport::ScopedEnv;
using testsupport::TempDir;

namespace {

const std::string kDejaVuFolder = "/usr/share/fonts/truetype/dejavu/";

struct Found {
    std::string label;
    std::string path;
};

// Copies the labels and paths into strings, so the result stays valid after the global list is
// freed. The walk is bounded by the list's count, not by a null link.
std::vector<Found> fontList() {
    std::vector<Found> found;
    const col_list_node* node = g_text_fonts.first;
    for (int i = 0; i < g_text_fonts.count; ++i, node = node->next) {
        found.push_back({g_text_fonts.data_of(node)->label, g_text_fonts.data_of(node)->path});
    }
    return found;
}

// Asking for the names starts the search if none has run, so a caller that captures stderr also
// gets the search's messages.
std::vector<std::string> names() {
    std::vector<std::string> all;
    for (GList* name = getTextFontNames(); name; name = name->next) {
        all.push_back(static_cast<const char*>(name->data));
    }
    return all;
}

// Folders a, b and c under a temporary Windows folder, a font copied into each as asked.
class TextFontList : public testing::Test {
  protected:
    void SetUp() override {
        // The font list is global to the process; emptying it before and after keeps fonts of one
        // test out of the next.
        freeTextFontList();
        for (const char* folder : {"a", "b", "c"}) {
            mkdir(dir.file(folder).c_str(), 0755);
        }
    }
    void TearDown() override { freeTextFontList(); }

    void copyFont(const char* font, const std::string& folder) {
        ASSERT_TRUE(platform::copyFile(kDejaVuFolder + font, dir.file(folder + "/" + font)));
    }
    // Runs the search at once and returns what it wrote to stderr, which holds the number of fonts
    // found.
    std::string scan() {
        testing::internal::CaptureStderr();
        scanTextFonts();
        return testing::internal::GetCapturedStderr();
    }

    TempDir dir;
    // Both variables are unset for the whole test; a test that needs them sets its own in an inner
    // scope.
    ScopedEnv windows{"WINDIR", std::nullopt};
    ScopedEnv fontPath{"FONTPATH", std::nullopt};
};

TEST_F(TextFontList, SearchesTheFontPathElementsOnlyAndSortsByLabel) {
    copyFont("DejaVuSans.ttf", "a");
    copyFont("DejaVuSans-Bold.ttf", "b");
    copyFont("DejaVuSerif.ttf", "c");
    struct Case {
        const char* name;
        std::optional<std::string> windows, fontPath;
    };
    // The empty element between the two colons adds no font, and folder c is not named, so its
    // Serif font must not be counted. In the second case a and b are relative names, found below
    // WINDIR.
    const Case cases[] = {
        {"folders as they are", std::nullopt, dir.file("a") + "::" + dir.file("b")},
        {"folders under WINDIR", dir.path(), std::string("a::b")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnv windows("WINDIR", c.windows);
        ScopedEnv fontPath("FONTPATH", c.fontPath);
        EXPECT_EQ(scan(), "Found 2 text fonts !\n");
        const std::vector<Found> found = fontList();
        ASSERT_EQ(found.size(), 2u);
        // Bold was found second, in folder b, but sorts first: the labels differ first at "Bol"
        // against "Boo", and l comes before o.
        EXPECT_EQ(found[0].label, "DejaVu Sans / Bold");
        EXPECT_EQ(found[0].path, dir.file("b/DejaVuSans-Bold.ttf"));
        EXPECT_EQ(found[1].label, "DejaVu Sans / Book");
        // The next case expects exactly 2 fonts again, so it must start from an empty list.
        freeTextFontList();
    }
}

TEST_F(TextFontList, OfTwoFilesWithOneLabelTheFirstFoundStays) {
    copyFont("DejaVuSans.ttf", "a");
    copyFont("DejaVuSans.ttf", "b");
    // b stands before a, so the copy kept shows the order of the path and not that of the folder
    // names.
    ScopedEnv fontPath("FONTPATH", dir.file("b") + ":" + dir.file("a"));
    EXPECT_EQ(scan(), "Found 1 text fonts !\n");
    ASSERT_EQ(fontList().size(), 1u);
    EXPECT_EQ(fontList()[0].path, dir.file("b/DejaVuSans.ttf"));
}

TEST_F(TextFontList, WithoutFontsOneNameSaysSo) {
    ScopedEnv fontPath("FONTPATH", dir.file("a") + ":" + dir.file("missing"));
    testing::internal::CaptureStderr();
    EXPECT_EQ(names(), std::vector<std::string>{"No fonts available !"});
    // A folder that can't be opened is reported and the search goes on to its closing count; the
    // empty folder a gives no message.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              dir.file("missing") + ": No such file or directory\nFound 0 text fonts !\n");
    // The placeholder is an entry like a font name, so a look-up returns it instead of null.
    EXPECT_STREQ(findTextFontName("DejaVu"), "No fonts available !");
}

TEST_F(TextFontList, LookUpsByPrefixAndLabel) {
    testing::internal::CaptureStderr();
    // Making a font by its label does not start a search, unlike asking for the names: it fails
    // without a message.
    VTextFont before("DejaVu Sans / Book");
    EXPECT_TRUE(before.failed);  // no search has run
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    copyFont("DejaVuSans.ttf", "a");
    copyFont("DejaVuSans-Bold.ttf", "a");
    ScopedEnv fontPath("FONTPATH", dir.file("a"));
    testing::internal::CaptureStderr();
    EXPECT_EQ(names(), (std::vector<std::string>{"DejaVu Sans / Bold", "DejaVu Sans / Book"}));
    testing::internal::GetCapturedStderr();
    // An empty prefix and one that fits nothing both give the first entry. "Bo" fits Bold and
    // Book, and the first in sorted order wins; the two literals joined make "Boo", which fits
    // Book alone.
    const std::pair<const char*, const char*> rows[] = {
        {"", "DejaVu Sans / Bold"},
        {"Nothing", "DejaVu Sans / Bold"},
        {"DejaVu Sans / Bo", "DejaVu Sans / Bold"},
        {"DejaVu Sans / Bo"
         "o",
         "DejaVu Sans / Book"},
    };
    for (const auto& [prefix, label] : rows) {
        EXPECT_STREQ(findTextFontName(prefix), label) << prefix;
    }
    EXPECT_STREQ(findTextFontName(nullptr), "DejaVu Sans / Bold");

    VTextFont book("DejaVu Sans / Book");
    EXPECT_FALSE(book.failed);
    EXPECT_EQ(book.file_name, dir.file("a/DejaVuSans.ttf"));
    // The constructor wants a label that is in the list; it does not fall back to the first font
    // as findTextFontName does.
    EXPECT_TRUE(VTextFont("DejaVu Sans / Oblique").failed);
}

}  // namespace
