// Ids that a file gives its objects: never 0 (which the writers leave out) and never an id a live
// object holds, so a file that loads saves every object again.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "persistence/storable_libxml_file.h"
#include "tests/persistence/file_reader.h"
#include "tests/persistence/storable_test_classes.h"
#include "tests/support/temp_dir.h"

namespace {

using testsupport::test_node;

// Builds a file by hand, so that it can carry ids a writer would not produce. The header counts
// itself: two ids give num-objects 3. The number field repeats the id as written, before a read
// shifts it.
std::string nodesDocument(const std::vector<int>& ids) {
    std::string objects;
    for (int id : ids) {
        objects += "<object id=\"" + std::to_string(id) +
                   "\" class=\"storable-test-node\"><int name=\"number\">" + std::to_string(id) +
                   "</int></object>";
    }
    return "<?xml version=\"1.0\"?>\n<storable-file><object id=\"0\" class=\"STORABLE-HEADER\">"
           "<int name=\"num-objects\">" +
           std::to_string(ids.size() + 1) + "</int></object>" + objects + "</storable-file>\n";
}

TEST(LoadSaveRoundTrip, FileIdsNeverBecomeZeroOrALiveObjectsId) {
    testsupport::TempDir dir;
    const std::string path = dir.file("nodes.xml");
    test_node live;
    // Taken after live is made, so the counter has already moved past live's id.
    const int next = g_storable_next_id;
    const struct {
        const char* what;
        std::vector<int> ids;
    } cases[] = {
        {"minus the next id, which the read's offset turns into 0", {-next}},
        {"one that the offset turns into a live object's id", {live.id - next}},
        {"the same id twice", {7, 7}},
        {"the largest int, after which the counter would wrap", {INT_MAX - next}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(testsupport::writeFile(path, nodesDocument(c.ids))) << c.what;
        file_reader in(path);
        ASSERT_EQ(in.read(true), 1) << c.what;
        // The header is not among the objects read: a document with one id announces 2 and yields
        // a count of 1.
        ASSERT_EQ(in.objects.count, int(c.ids.size())) << c.what;
        for (int k = 0; k < in.objects.count; ++k) {
            storable& object = in.object(k);
            EXPECT_GT(object.id, 0) << c.what;
            // The counter has to stay above the ids in use, and one past INT_MAX does not fit in
            // an int.
            EXPECT_NE(object.id, INT_MAX) << c.what;
            // Getting this very object back proves its id unique. If both objects of the {7, 7}
            // case kept one id, the lookup would return the same object for both, and the check
            // would fail for the other.
            EXPECT_EQ(storable::find_by_id(object.id), &object)
                << c.what << ": the one live object of its id";
            EXPECT_NE(object.id, live.id) << c.what;
        }
        EXPECT_GT(g_storable_next_id, 0) << c.what;

        // Saved again, every object is in the file.
        col_list<storable> list;
        for (int k = 0; k < in.objects.count; ++k) {
            list.append(&in.object(k));
        }
        storable_libxml_file out(dir.file("again.xml").c_str());
        ASSERT_EQ(out.write(list), 1) << c.what;
        // The second read happens while live and the objects of the first read still exist, so the
        // saved ids collide with live ones and have to be shifted again.
        file_reader back(dir.file("again.xml"));
        ASSERT_EQ(back.read(true), 1) << c.what;
        EXPECT_EQ(back.objects.count, int(c.ids.size())) << c.what;
    }
}

}  // namespace
