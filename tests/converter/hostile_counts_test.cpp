// Counts read from files that claim far more elements than the file holds, or hold them out of order:
// the readers visit what is there, once, and say so once.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "converter/cnv_main.h"
#include "converter/cnv_prefs.h"
#include "converter/polyline/vpolyline.h"
#include "converter/polyline/vproperty_table.h"
#include "platform/paths.h"
#include "tests/converter/polyline/vpolyline_testing.h"
#include "tests/support/temp_dir.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;
using testsupport::ScopedEnv;
using testsupport::TempDir;

namespace {

// Fits a 32-bit int, whose largest value is 2147483647, so the readers are given a positive count
// and not an overflowed one.
constexpr int kHugeCount = 2000000000;

// Follows as many links as the table's own count says, without looking for a null, so that count
// must match the nodes held. The names come back in list order, which the rows below rely on.
std::vector<std::string> namesOf(const VPropertyTable& table) {
    std::vector<std::string> names;
    const col_list_node* node = table.names.first;
    for (int i = 0; i < table.names.count; ++i, node = node->next) {
        names.push_back(table.names.data_of(node));
    }
    return names;
}

int linesIn(const std::string& text) {
    return int(std::count(text.begin(), text.end(), '\n'));
}

TEST(HostileCounts, PropertyTableReportsGapsOneByOneOnlyWhileTheyAreFew) {
    struct Row {
        int count;
        // Position i stores the name "n" + i under the index given here. With {2, 0, 1}, n0 gets
        // index 2, n1 index 0 and n2 index 1, so reading by index gives n1, n2, n0.
        std::vector<int> indices;  // of the stored names "n0", "n1"... in turn
        std::vector<std::string> names;
        std::string errors;
    };
    // A gap does not end the reading: in the first row index 1 is missing, yet n1 at index 2 is
    // still read. A negative count reads nothing and says nothing, even with a name stored at 0.
    const Row rows[] = {
        {3, {0, 2}, {"n0", "n1"}, "Error: property not found 1\n"},
        {1, {}, {}, "Error: property not found 0\n"},
        {3, {2, 0, 1}, {"n1", "n2", "n0"}, ""},  // stored out of order
        {kHugeCount, {}, {}, "Warning: property table holds 0 of its 2000000000 names\n"},
        {kHugeCount,
         {0, 1, 1999999999},
         {"n0", "n1", "n2"},
         "Warning: property table holds 3 of its 2000000000 names\n"},
        {-5, {0}, {}, ""},
    };
    for (const Row& row : rows) {
        storable_attr_list attributes;
        attributes.add_int("nprops", row.count);
        for (size_t i = 0; i < row.indices.size(); ++i) {
            attributes.add_string("prop-name", ("n" + std::to_string(i)).c_str(), row.indices[i]);
        }
        VPropertyTable table;
        CaptureStderr();
        table.read_attributes(attributes);
        // The whole text is compared, so a repeated or additional message fails the row too.
        EXPECT_EQ(GetCapturedStderr(), row.errors) << row.count;
        EXPECT_EQ(namesOf(table), row.names) << row.count;
    }
}

TEST(HostileCounts, PolylineReadsTheRecordsItHoldsAndWarnsOnce) {
    storable_attr_list attributes;
    attributes.add_int("npts", kHugeCount);
    attributes.add_point3d("ctl", {1, 2, 3}, 0);
    attributes.add_int("nprops", kHugeCount);
    // Index 1 goes in before index 0, so the expected {5, 7} shows that values are placed by index
    // and not by order of storage.
    attributes.add_int("prop", 7, 1);
    attributes.add_int("prop", 5, 0);
    VPolyline line;
    CaptureStderr();
    line.read_attributes(attributes);
    const std::string errors = GetCapturedStderr();
    EXPECT_THAT(errors, testing::HasSubstr("holds 1 of its 2000000000 points\n"));
    EXPECT_THAT(errors, testing::HasSubstr("holds 2 of its 2000000000 properties\n"));
    // The two substring checks would also pass among many other messages; counting newlines limits
    // the output to one line for each of the two lists.
    EXPECT_EQ(linesIn(errors), 2);
    EXPECT_TRUE(samePoints(pointsOf(line), {{1, 2, 3}}));
    EXPECT_EQ(propertiesOf(line), (std::vector<int>{5, 7}));
}

// Stored back to front, every lookup by index would walk the whole list.
TEST(HostileCounts, ManyPointsStoredBackToFrontAreEachFoundOnce) {
    constexpr int kCount = 50000;
    storable_attr_list attributes;
    attributes.add_int("npts", kCount);
    // Index 49999 goes in first and index 0 last. Searching from the head for each index would
    // take 1 + 2 + ... + 50000 steps, about 1.25 thousand million.
    for (int i = kCount - 1; i >= 0; --i) {
        attributes.add_point3d("ctl", {double(i), 0, 0}, i);
    }
    VPolyline line;
    line.read_attributes(attributes);
    // Must stop the test on a mismatch, because the loop below reads points up to kCount. Each x
    // equals its index, so a misplaced point shows.
    ASSERT_EQ(line.npts, kCount);
    for (int i = 0; i < kCount; ++i) {
        ASSERT_EQ(line.points[i].x, i);
    }
}

// The whole hostile configuration file as kelvane meets it: a table that is no configuration, so the
// defaults hold, read at once with one warning.
TEST(HostileCounts, ConfigurationFileWithAHugeTableLoadsTheDefaults) {
    TempDir drives;
    // Set before any platform path is used, so that the folder and the file below land in the
    // temporary directory. Being declared after drives, it is destroyed first, while the directory
    // object still exists.
    ScopedEnv drivesEnv("QORCONTROL_DRIVES", drives.path());
    platform::makeFolders("c:/vantrel/etc");
    const std::string text =
        "<?xml version=\"1.0\"?>\n<storable-file><object id=\"0\" class=\"STORABLE-HEADER\">"
        "<int name=\"num-objects\">2</int></object><object id=\"1\" class=\"property-table\">"
        "<int name=\"nprops\">2000000000</int></object></storable-file>\n";
    ASSERT_LT(text.size(), 260u);
    testsupport::writeFile(platform::mapPath(kCnvConfigPath), text);
    CaptureStderr();
    std::unique_ptr<VPrefs> settings(cnvLoadSettings());
    EXPECT_EQ(GetCapturedStderr(), "Warning: property table holds 0 of its 2000000000 names\n");
    EXPECT_FALSE(settings->xml_output);
}

}  // namespace
