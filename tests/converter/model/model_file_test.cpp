// A whole model through a storable XML file: what another XML reader makes of it, what comes
// back, and what changes from one write to the next.
#include "converter/model/vbase_model.h"
#include "converter/model/vbase_part.h"
#include "converter/model/vbase_scaled_part.h"
#include "converter/polyline/vproperty_table.h"
#include "persistence/storable_libxml_file.h"
#include "platform/process.h"

#include "tests/converter/model/model_testing.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace polyline_flag;

// Three parts of two scaled parts each, with lines on properties of the model's table.
struct SavedModel {
    VModel* model = new VModel;
    // Every object the constructor makes also goes in here, the model first; this list is what
    // saveTo writes.
    col_list<storable> objects;

    SavedModel() {
        auto* table = new VPropertyTable;
        // The table's one count stands for the model that is about to hold it. The round trip
        // expects a count of 1 again after reading.
        table->use_count = 1;
        model->setProps(table);
        model->setReference("R-1");
        model->base_size = 40;
        model->key = 3;
        objects.append(model);
        objects.append(table);
        const char* names[] = {"Left", "Right", "Top"};
        for (int p = 0; p < 3; ++p) {
            auto* part = new VPart(model);
            part->setName(names[p]);
            part->setType("shoe");
            // Only the middle part, "Right", gets parity 1.
            part->parity = p == 1;
            part->sp_layer = p;
            part->setRotation({45, 0.5, 0}, 0);
            model->parts.append(part);
            objects.append(part);
            for (int s = 0; s < 2; ++s) {
                auto* scaled = new VScaledPart;
                scaled->parent = part;
                // The sizes are 38 and 40, so the second scaled part has the model's base size.
                scaled->size = 38 + 2 * s;
                // The outlines all differ in size between neighbours: for p = 2 and s = 1, half is
                // 8, so the side is 16 and the area 256.
                const double half = 5 + p + s;
                VPolyline* outline =
                    addLine(*scaled, rectangle(-half, -half, half, half), closed | border | out);
                // "cut" goes into the table before "mark", which is why the round trip looks for
                // "mark" at index 1.
                outline->addProperty(*table, "cut");
                VPolyline* mark = addLine(*scaled, {{-1, 0, 0}, {1, 0, 0}}, 2);
                mark->addProperty(*table, "mark");
                part->scaled_parts.append(scaled);
                objects.append(scaled);
                objects.append(outline);
                objects.append(mark);
            }
        }
    }
    // Deleting the model is enough: parts, scaled parts, lines and table go with it, as the live
    // count at the end of the round trip shows.
    ~SavedModel() { delete model; }

    bool saveTo(const std::string& path) { return storable_libxml_file(path.c_str()).write(objects) == 1; }
};

// With -f, zcat passes a file that is not compressed through unchanged, so this reads both kinds.
std::string fileText(const std::string& path) {
    std::string text;
    int status = -1;
    EXPECT_TRUE(platform::runProgramCapture({"zcat", "-f", path}, text, status));
    return text;
}

// The path reaches the shell as $0 and not as part of the script, so spaces or quotes in it do no
// harm. The status of the pipe is that of xmllint, its last command.
bool xmllintAccepts(const std::string& path) {
    std::string output;
    int status = -1;
    return platform::runProgramCapture({"/bin/sh", "-c", "zcat \"$0\" | xmllint --noout -", path}, output,
                                       status) &&
           status == 0;
}

// The text with the values that change at every write masked: the generator's attributes, the
// line factor that carries a draw, and the date of the header.
std::string masked(std::string text) {
    for (const char* name : {"freeze_temp_K", "boil_temp_K", "entropy_f", "chaos_fact", "date-created"}) {
        const std::string key = std::string("name=\"") + name + "\"";
        // The value runs from the next '>' to the next '<', whatever other attributes follow the
        // name: name="entropy_f">0.7< becomes name="entropy_f">#<. The replaced text lies behind
        // at, so at stays valid, and the search goes on from at + 1 so as not to find the same key
        // again.
        for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
            const size_t value = text.find('>', at) + 1;
            text.replace(value, text.find('<', value) - value, "#");
        }
    }
    return text;
}

TEST(ModelFile, RoundTripsThroughAStorableFile) {
    testsupport::TempDir dir;
    const std::string path = dir.file("model.vmd");
    // Taken before anything is built, so the check at the end covers both the saved model and the
    // one read back.
    const int live = g_storable_objects().count;
    {
        SavedModel saved;
        ASSERT_TRUE(saved.saveTo(path));
        EXPECT_TRUE(xmllintAccepts(path));

        storable_libxml_file reader(path.c_str());
        ASSERT_EQ(reader.read(true), 1);
        VModel* read = nullptr;
        for (int i = 0; i < reader.objects.count; ++i) {
            // The cast gives null for objects of other classes, and once a model is found it is
            // kept.
            read = read ? read : dynamic_cast<VModel*>(reader.objects.get_next(i));
        }
        ASSERT_NE(read, nullptr);
        EXPECT_STREQ(read->getReference(), "R-1");
        ASSERT_EQ(read->parts.count, 3);
        ASSERT_NE(read->getProps(), nullptr);
        EXPECT_EQ(read->getProps()->use_count, 1);
        EXPECT_STREQ(read->getProps()->nameAt(1), "mark");
        const char* names[] = {"Left", "Right", "Top"};
        const col_list_node* node = read->parts.first;
        for (int p = 0; p < 3; ++p, node = node->next) {
            auto* part = dynamic_cast<VPart*>(read->parts.data_of(node));
            ASSERT_NE(part, nullptr);
            EXPECT_STREQ(part->name, names[p]);
            EXPECT_STREQ(part->type, "shoe");
            EXPECT_EQ(part->sp_layer, p);
            EXPECT_EQ(part->model, read);
            // SavedModel sets the base size on the model alone, so this value has to come from
            // there.
            EXPECT_EQ(part->base_size, 40);
            ASSERT_NE(part->rotation[0], nullptr);
            EXPECT_TRUE(nearPoint(*part->rotation[0], {45, 0.5, 0}, 1e-6));
            ASSERT_EQ(part->scaled_parts.count, 2);
            VBaseScaledPart* scaled = part->scaled_parts.get_next(1);
            EXPECT_EQ(scaled->size, 40);
            // SavedModel never fills in the ident itself; name and reference must match those of
            // the part and the model.
            EXPECT_STREQ(scaled->ident.part_name, names[p]);
            EXPECT_STREQ(scaled->ident.reference, "R-1");
            EXPECT_EQ(scaled->parent, part);
            ASSERT_EQ(scaled->lines.count, 2);
            // This is the scaled part with s = 1, whose half side is 6 + p: for p = 1 the side is
            // 14 and the area 196.
            EXPECT_EQ(scaled->getArea(), (12 + 2 * p) * (12 + 2 * p));
        }

        delete read;  // and with it everything the file held
    }
    EXPECT_EQ(g_storable_objects().count, live);
}

TEST(ModelFile, TwoWritesDifferOnlyInTheDrawnAttributes) {
    testsupport::TempDir dir;
    // One object graph is written twice, so a difference between the files can only come from the
    // writing.
    SavedModel saved;
    ASSERT_TRUE(saved.saveTo(dir.file("a.vmd")));
    ASSERT_TRUE(saved.saveTo(dir.file("b.vmd")));
    const std::string a = fileText(dir.file("a.vmd"));
    const std::string b = fileText(dir.file("b.vmd"));
    // This shows that the drawn values really vary; without it, the masked comparison could pass
    // on two files that were identical anyway.
    EXPECT_NE(a, b);
    EXPECT_EQ(masked(a), masked(b));
}

}  // namespace
