// The stored form of VPolyline: what it writes, the upgrades and mends applied on reading, the
// tidying after a load, and round trips through a storable document.
#include "converter/polyline/vpolyline.h"
#include "converter/polyline/vproperty_table.h"
#include "persistence/storable_libxml_file.h"

#include "tests/converter/polyline/vpolyline_testing.h"
#include "tests/persistence/memory_storable_backend.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace polyline_flag;
using testsupport::memory_document;
using testsupport::memory_storable_backend;

// Keeps the stored order and repeats, so a test can check the sequence of the attributes. The walk
// is bounded by count and does not look for a null next.
std::vector<std::string> namesOf(const storable_attr_list& attributes) {
    std::vector<std::string> names;
    const col_list_node* node = attributes.first;
    for (int i = 0; i < attributes.count; ++i, node = node->next) {
        names.push_back(storable_attr_list::data_of(node)->name);
    }
    return names;
}

// The value starts as NAN, so if get_double finds nothing to write, the range checks on the result
// fail instead of passing on a leftover number.
double storedDouble(storable_attr_list& attributes, const char* name) {
    double value = NAN;
    attributes.get_double(name, &value);
    return value;
}

// A factory-made line given the attributes, as the reader makes it.
std::unique_ptr<VPolyline> readLine(storable_attr_list& attributes) {
    auto line = std::make_unique<VPolyline>();
    line->read_attributes(attributes);
    return line;
}

TEST(VPolylineStorage, WritesTheAttributesInTheirOrder) {
    VPropertyTable table;
    // The flags come out as 259 because closed is 256 and the low bits add 3. The layer 0x20003 is
    // 2 * 65536 + 3 = 131075.
    auto line = makeLine({{1, 2, 3}, {4, 5, 6}}, closed | 3);
    line->layer = 0x20003;
    line->direction = {0.5, -1, 0};
    line->vert_angle = 1.5;
    line->addProperty(table, "a");
    line->addProperty(table, "b");
    std::unique_ptr<storable_attr_list> attributes = line->write_attributes();
    EXPECT_EQ(namesOf(*attributes),
              (std::vector<std::string>{"npts", "layer", "direction", "flags", "area", "chaos_fact",
                                        "vert_angle", "ctl", "ctl", "nprops", "prop", "prop"}));
    // chaos_fact is left out of this table because it has a random part. Index -1 looks up an
    // attribute that carries no index, while "ctl" and "prop" are asked for their second record,
    // at index 1.
    const struct {
        const char* name;
        int index;
        const char* type;
        const char* value;
    } expected[] = {
        {"npts", -1, "int", "2"},
        {"layer", -1, "int", "131075"},
        {"direction", -1, "point3d", "(0.500000,-1.000000,0.000000)"},
        {"flags", -1, "int", "259"},
        {"area", -1, "double", "0.000000"},
        {"vert_angle", -1, "double", "1.500000"},
        {"ctl", 1, "point3d", "(4.000000,5.000000,6.000000)"},
        {"nprops", -1, "int", "2"},
        {"prop", 1, "int", "1"},
    };
    for (const auto& e : expected) {
        const storable_attr* attr = attributes->find(e.name, e.index);
        ASSERT_NE(attr, nullptr) << e.name;
        EXPECT_EQ(attr->type, e.type) << e.name;
        EXPECT_EQ(attr->value, e.value) << e.name;
    }

    // tool_comp was missing from the list above because it was still 0. A nonzero value, negative
    // ones included, is written between vert_angle and the first point.
    line->tool_comp = -3;
    attributes = line->write_attributes();
    const storable_attr* tool = attributes->find("tool_comp");
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->value, "-3");
    EXPECT_EQ(namesOf(*attributes)[7], "tool_comp");
}

// The factor is ln(area² + π) plus a random term between 0 and 0.25.
TEST(VPolylineStorage, ChaosFactorFollowsTheCachedArea) {
    // Squaring makes 3 and -3 share the base ln(9 + π), about 2.497. With area 0 the π keeps the
    // logarithm defined and gives about 1.145.
    for (double area : {0.0, 3.0, -3.0}) {
        VPolyline line;
        line.area = area;
        const double base = std::log(area * area + M_PI);
        // Repeated draws on the same line give the random term several chances to leave its range.
        for (int draw = 0; draw < 20; ++draw) {
            std::unique_ptr<storable_attr_list> attributes = line.write_attributes();
            const double factor = storedDouble(*attributes, "chaos_fact");
            // The list holds doubles as text with six decimals, so a factor may be rounded
            // slightly past either limit; 1e-6 covers that.
            EXPECT_GE(factor, base - 1e-6) << "area " << area;
            EXPECT_LE(factor, base + 0.25 + 1e-6) << "area " << area;
        }
    }
}

TEST(VPolylineStorage, ReadingUpgradesOldFlags) {
    // On reading, out brings in border and keep_loops brings in closed, independently of each
    // other. Other bits, the top one included, pass through unchanged.
    const struct {
        uint32_t stored;
        uint32_t read;
    } cases[] = {
        {out, out | border},
        {keep_loops, keep_loops | closed},
        {keep_loops | out, keep_loops | out | border | closed},
        {pen | anchor, pen | anchor},
        {0x80000000u | out, 0x80000000u | out | border},
        {0, 0},
    };
    for (const auto& c : cases) {
        storable_attr_list attributes;
        // Attributes hold signed integers, so a value with bit 31 set is stored as a negative
        // number and has to come back with the same bits.
        attributes.add_int("flags", static_cast<int>(c.stored));
        EXPECT_EQ(readLine(attributes)->flags, c.read) << std::hex << "flags 0x" << c.stored;
    }
}

TEST(VPolylineStorage, ReadingUpgradesOldLayers) {
    // The low 16 bits hold the layer and bits 16-19 the sublayer. Stored layers 32 to 46 become
    // layer 0 with sublayer n - 30: 45 gives 15, or 0xF0000, while 46 gives 16, which does not fit
    // in four bits. Layer 5 becomes 6 and keeps its sublayer.
    const struct {
        uint32_t stored;
        uint32_t read;
    } cases[] = {
        {32, 0x20000},  // layer 0, sublayer 2
        {33, 0x30000},
        {45, 0xF0000},
        {46, 0},  // the sublayer wraps to 0
        {47, 47},
        {48, 48},  // past the end of the upgrade table
        {5, 6},
        {31, 31},
        {49, 49},
        {0, 0},
        {0x100020, 0x120000},  // bits 20-31 stay
        {0x50020, 0x20000},    // the table's sublayer replaces a stored one
        {0x70005, 0x70006},
        {0x80000021u, 0x80030000u},
    };
    for (const auto& c : cases) {
        storable_attr_list attributes;
        attributes.add_int("layer", static_cast<int>(c.stored));
        EXPECT_EQ(readLine(attributes)->layer, c.read) << std::hex << "layer 0x" << c.stored;
    }
}

// A damaged count can neither go negative nor ask for more points than the file holds.
TEST(VPolylineStorage, ReadingTrustsThePointCountAsFarAsTheFileHoldsPoints) {
    const point3d p0{1, 2, 3}, p1{4, 5, 6}, p2{7, 8, 9}, p3{10, 11, 12};
    const struct {
        int npts;
        std::vector<int> indices;  // of the "ctl" records, holding p0... in turn
        PointVector read;
    } cases[] = {
        {2, {0, 1}, {p0, p1}},
        {2, {0, 1, 2, 3}, {p0, p1}},
        {-3, {0, 1}, {}},
        {1000000000, {0, 1, 2}, {p0, p1, p2}},
        {3, {0, 2, 5}, {p0, {}, p1}},  // a missing point stays at the origin
        {4, {}, {}},
    };
    const point3d stored[] = {p0, p1, p2, p3};
    // In the row with indices 0, 2 and 5 the count is 3, so only positions 0 to 2 exist: the
    // record at 5 is dropped and position 1 has no record.
    for (const auto& c : cases) {
        storable_attr_list attributes;
        attributes.add_int("npts", c.npts);
        for (size_t i = 0; i < c.indices.size(); ++i) {
            attributes.add_point3d("ctl", stored[i], c.indices[i]);
        }
        const auto line = readLine(attributes);
        EXPECT_TRUE(samePoints(pointsOf(*line), c.read)) << "npts " << c.npts;
        // A line without points has a null array, not an allocated one of length zero.
        EXPECT_EQ(line->points == nullptr, c.read.empty());
    }
}

TEST(VPolylineStorage, ReadingSkipsAMissingPropertyAndAppends) {
    storable_attr_list attributes;
    attributes.add_int("nprops", 3);
    attributes.add_int("prop", 4, 0);
    attributes.add_int("prop", 7, 2);
    VPolyline line;
    // The property present before the read stays in front. Record 1 is absent, so it adds no
    // entry, and the later record 2 is still read.
    line.props.append(polylinePropertyEntry(9));
    line.read_attributes(attributes);
    EXPECT_EQ(propertiesOf(line), (std::vector<int>{9, 4, 7}));
}

TEST(VPolylineStorage, AbsentAttributesKeepTheirFields) {
    storable_attr_list attributes;
    attributes.add_int("npts", 0);
    // Only npts is stored, so these values must survive the read. Loading code can therefore set
    // defaults before calling read_attributes.
    VPolyline line;
    line.layer = 0x30006;
    line.flags = 0x12;
    line.direction = {1, 1, 1};
    line.vert_angle = 2;
    line.read_attributes(attributes);
    EXPECT_EQ(line.layer, 0x30006u);
    EXPECT_EQ(line.flags, 0x12u);
    EXPECT_TRUE(nearPoint(line.direction, {1, 1, 1}, 0));
    EXPECT_EQ(line.vert_angle, 2);
    EXPECT_EQ(line.tool_comp, 0);
    EXPECT_EQ(line.props.count, 0);
}

TEST(VPolylineStorage, AfterLoadTidiesThePoints) {
    const point3d o{0, 0, 0}, x{10, 0, 0}, xy{10, 10, 0}, y{0, 10, 0};
    // In the last row the closing repeat of o goes, (10, 5) goes as a point on a straight side,
    // and the clockwise rest is turned round from the same first point, giving a positive area.
    // Lines with only two points are kept as they are, even when the points coincide.
    const struct {
        const char* what;
        uint32_t flags;
        PointVector points;
        PointVector tidied;
        double area;
    } cases[] = {
        {"closing repeat within 0.05", closed, {o, x, xy, y, {0.03, 0.02, 0}}, {o, x, xy, y}, 100},
        {"clockwise square", closed, {o, y, xy, x}, {o, x, xy, y}, 100},
        {"clockwise open line", 0, {o, y, xy, x}, {o, y, xy, x}, 0},
        {"two points", closed, {o, x}, {o, x}, 0},
        {"two coinciding points", closed, {o, o}, {o, o}, 0},
        {"a point within 0.01", 0, {o, x, {10, 0.005, 0}, xy}, {o, x, xy}, 0},
        {"a point on a straight run", 0, {o, {5, 0, 0}, x, xy}, {o, x, xy}, 0},
        {"a shallow bend of an open line", 0, {o, {5, 0.02, 0}, x, xy}, {o, {5, 0.02, 0}, x, xy}, 0},
        {"a shallow bend of a closed line", closed, {o, {5, 0.02, 0}, x, xy, y}, {o, x, xy, y}, 100},
        {"clockwise, repeated and bent", closed, {o, y, xy, {10, 5, 0}, x, o}, {o, x, xy, y}, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto line = makeLine(c.points, c.flags);
        line->after_load();
        EXPECT_TRUE(samePoints(pointsOf(*line), c.tidied));
        // The area is that of the tidied points: with its shallow bend the closed square would
        // measure 99.9, not 100.
        EXPECT_EQ(line->area, c.area);
        EXPECT_EQ(line->box_min.x, -1.0);  // the box cache stays as it was
    }
}

// Writes the objects through one back end and reads them back through another; the objects read
// are deleted with the reader.
class StoredObjects {
  public:
    // Takes the objects as plain pointers, some of them to locals of the test. The reader is kept
    // by reference, so it must be declared before this object and outlive it.
    StoredObjects(storable_io& writer, storable_io& reader, const std::vector<storable*>& objects)
        : reader_(reader) {
        col_list<storable> list;
        for (storable* object : objects) {
            list.append(object);
        }
        EXPECT_EQ(writer.write(list), 1);
        // Writing has to be finished before the reader starts, since both work on the same
        // document or file.
        EXPECT_EQ(reader_.read(true), 1);
    }
    // Pointers handed out by object() are dead after this, so the loaded objects must be checked
    // while this one is in scope.
    ~StoredObjects() { reader_.delete_objects(); }

    // n is the position in the order of writing. An object of another type gives null, which is
    // why callers assert the pointer before using it.
    template <typename T>
    T* object(int n) {
        return dynamic_cast<T*>(reader_.objects.data_of(reader_.objects.node_at(n)));
    }

  private:
    storable_io& reader_;
};

// A clockwise outer contour on an upgraded layer with all its carried values and three properties.
struct LineWithProperties {
    LineWithProperties() {
        line->layer = 0x120007;
        line->direction = {0.25, 0.5, 0.75};
        line->vert_angle = 33.5;
        line->tool_comp = 2;
        // The repeated name checks that duplicates and their order survive. The ampersand has to
        // be escaped in XML, which matters for the file round trip.
        line->addProperty(table, "engrave");
        line->addProperty(table, "fine & deep");
        line->addProperty(table, "engrave");
    }

    void expectLoaded(StoredObjects& stored) const {
        auto* loadedTable = stored.object<VPropertyTable>(0);
        auto* loaded = stored.object<VPolyline>(1);
        ASSERT_NE(loadedTable, nullptr);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->layer, line->layer);
        // The original has out without border, so the read adds border; the other flags return
        // unchanged.
        EXPECT_EQ(loaded->flags, line->flags | border);
        EXPECT_TRUE(nearPoint(loaded->direction, line->direction, 0));
        EXPECT_EQ(loaded->vert_angle, 33.5);
        EXPECT_EQ(loaded->tool_comp, 2);
        // Stored clockwise, loaded counter-clockwise from the same first point.
        EXPECT_TRUE(samePoints(pointsOf(*loaded), {{0, 0, 1}, {30, 0, 4}, {30, 20, 3}, {0, 20, 2}}));
        EXPECT_EQ(loaded->area, 600.0);
        std::vector<std::string> names;
        // The line stores table positions, not names, so they are resolved through the loaded
        // table. This checks that the two objects still fit together after the trip.
        for (int position : propertiesOf(*loaded)) {
            names.push_back(loadedTable->nameAt(position));
        }
        EXPECT_EQ(names, (std::vector<std::string>{"engrave", "fine & deep", "engrave"}));
    }

    VPropertyTable table;
    std::unique_ptr<VPolyline> line =
        makeLine({{0, 0, 1}, {0, 20, 2}, {30, 20, 3}, {30, 0, 4}}, closed | out | 5);
};

TEST(VPolylineStorage, ALineWithPropertiesRoundTripsThroughADocument) {
    LineWithProperties original;
    memory_document document;
    memory_storable_backend writer(document), reader(document);
    // Both back ends share one document, so what the writer stores is what the reader finds. The
    // table is passed first because expectLoaded looks for it at position 0.
    StoredObjects stored(writer, reader, {&original.table, original.line.get()});
    original.expectLoaded(stored);
}

TEST(VPolylineStorage, ALineWithPropertiesRoundTripsThroughAnXmlFile) {
    LineWithProperties original;
    // The folder is declared before the back ends and is destroyed after them, so it exists for as
    // long as they do.
    testsupport::TempDir folder;
    const std::string path = folder.file("line.vmd");
    storable_libxml_file writer(path.c_str()), reader(path.c_str());
    StoredObjects stored(writer, reader, {&original.table, original.line.get()});
    original.expectLoaded(stored);
}

TEST(VPolylineStorage, AnEmptyLineRoundTripsEmpty) {
    VPolyline line;
    memory_document document;
    memory_storable_backend writer(document), reader(document);
    StoredObjects stored(writer, reader, {&line});
    auto* loaded = stored.object<VPolyline>(0);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->npts, 0);
    EXPECT_EQ(loaded->points, nullptr);
    EXPECT_EQ(loaded->area, 0.0);
}

// Because the clone is written and read back, it gets the same upgrades and tidying as a loaded
// line: keep_loops adds closed, and the now closed clockwise square is turned counter-clockwise.
// Unlike the copy constructor, it carries the properties and loses user_data, which is not stored.
TEST(VPolylineStorage, CloneGoesThroughTheStoredForm) {
    VPropertyTable table;
    auto line = makeLine({{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}}, keep_loops);
    line->tool_comp = 1;
    line->user_data = &table;
    line->addProperty(table, "p");
    std::unique_ptr<storable> made(line->clone());
    auto* copy = dynamic_cast<VPolyline*>(made.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->flags, keep_loops | closed);
    EXPECT_EQ(copy->tool_comp, 1);
    EXPECT_EQ(copy->user_data, nullptr);
    EXPECT_EQ(propertiesOf(*copy), (std::vector<int>{0}));
    EXPECT_TRUE(samePoints(pointsOf(*copy), {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}));
}

TEST(VPolylineStorage, IsRegisteredAsPolyline) {
    const storable_class* cls = storable_class::find("polyline");
    ASSERT_NE(cls, nullptr);
    std::unique_ptr<storable> made(cls->factory());
    auto* line = dynamic_cast<VPolyline*>(made.get());
    ASSERT_NE(line, nullptr);
    // The addresses are compared, so the line must report the very class object that the registry
    // holds, not an equal one.
    EXPECT_EQ(&line->get_class(), cls);
    EXPECT_EQ(line->npts, 0);
}

}  // namespace
