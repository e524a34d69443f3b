// Cut-job files: what the converter writes, and files that do not read.
#include "converter/cutfile_writer.h"
#include "converter/part_building.h"
#include "jobs/job.h"
#include "tests/jobs/cutjob_xml_testing.h"
#include "tests/support/control/scoped_prefs.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace cutjobtest;
using testsupport::ScopedPrefs;
using testsupport::TempDir;
using testsupport::writeFile;

// Jobs are loaded from a sample file, from text the converter writes in memory and from files that
// do not parse, and the resulting Job is checked field by field. The sample and the converter's
// own output go through one shared table of expected lines, so both have to give the same job. The
// writer's case collects its parts in the global g_cnv_parts, writes them out and frees them
// before the text is read back. Sample files are found in the data folder beside this source, by
// way of __FILE__.
std::string dataFile(const char* name) {
    std::string folder = __FILE__;
    folder.erase(folder.find_last_of('/') + 1);
    return folder + "data/" + name;
}

// The parts both converter tests hold: a clockwise hole and a counter-clockwise outline in part 1, a
// clockwise outline in part 2 with an open line of tool 2.
void expectTheConvertersParts(const Job& job) {
    EXPECT_EQ(job.state, kJobReady);
    EXPECT_EQ(job.id, 0);
    EXPECT_EQ(job.session_id, -1);
    struct {
        int tool;
        int part;
        // The clockwise hole and the counter-clockwise outline both expect 1, the clockwise
        // outline expects -1, and the open line, which has no inside, expects 0.
        int side;
        bool out;
        point3d first;
        point3d last;
    } expected[] = {
        {1, 1, 1, false, {20, 20, 0}, {20, 20, 0}},
        {1, 1, 1, true, {0, 0, 0}, {0, 0, 0}},
        {1, 2, -1, true, {100, 0, 0}, {100, 0, 0}},
        {2, 2, 0, false, {110, 10, 0}, {140.125, 40.5, 0}},
    };
    // A wrong count has to end the helper here, because the loop below indexes four lines. ASSERT
    // returns from this helper only, not from the test that called it.
    ASSERT_EQ(job.polylines.count, 4u);
    for (unsigned i = 0; i < 4; ++i) {
        const Polyline& line = *job.polylines[i];
        EXPECT_EQ(line.tool, expected[i].tool) << "line " << i;
        EXPECT_EQ(line.part_id, expected[i].part) << "line " << i;
        EXPECT_EQ(line.comp_side, expected[i].side) << "line " << i;
        EXPECT_EQ(line.out, expected[i].out) << "line " << i;
        // The closed squares have four corners plus the repeated first point, so 5; the open line,
        // last in the table, has its 2 ends.
        EXPECT_EQ(line.n_points, i < 3 ? 5 : 2) << "line " << i;
        EXPECT_TRUE(samePoint(line.points[0], expected[i].first)) << "line " << i;
        EXPECT_TRUE(samePoint(line.points[line.n_points - 1], expected[i].last)) << "line " << i;
        EXPECT_EQ(line.toolbox_tool, 0) << "line " << i;
    }
    for (int entry = 0; entry < Job::kThicknessEntries; ++entry) {
        EXPECT_EQ(job.thickness[entry], 0) << "the converter gives no thickness";
    }
}

// Written by hand the way the converter writes a job: the declaration, the generator comment, tools
// 0 to 8, parts, "%.3lf" points and each closed line's first point repeated at its end.
TEST(CutJobXmlFiles, TheConvertersFormLoads) {
    ScopedPrefs prefs;
    Job job;
    ASSERT_TRUE(job.readCutJobXmlFile(dataFile("kelvane_cutjob.xml").c_str()));
    expectTheConvertersParts(job);
}

VCnvPolyline* converterLine(const std::vector<point3d>& points, int pen, bool out = false) {
    auto* line = new VCnvPolyline(int(points.size()), points.data());
    line->setPen(pen);
    line->out = out;
    return line;
}

// The part is added to the global list that the test hands to the writer, so parts come out in the
// order of these calls.
void addConverterPart(const std::vector<VCnvPolyline*>& lines) {
    auto* part = new CnvPart;
    for (VCnvPolyline* line : lines) {
        part->lines.append(line);
    }
    g_cnv_parts.append(part);
}

// The same parts as the converter itself writes them.
TEST(CutJobXmlFiles, WhatTheConverterWritesLoads) {
    ScopedPrefs prefs;
    cnvResetCutfileCounter();
    // The outline goes in with six points, its first point standing twice at the end, yet the
    // shared table expects five. The doubled end point must therefore be gone once the job has
    // been written and read.
    addConverterPart(
        {converterLine({{20, 20, 0}, {20, 30, 0}, {30, 30, 0}, {30, 20, 0}, {20, 20, 0}}, 1),
         converterLine({{0, 0, 0}, {50, 0, 0}, {50, 50, 0}, {0, 50, 0}, {0, 0, 0}, {0, 0, 0}}, 1, true)});
    addConverterPart(
        {converterLine({{100, 0, 0}, {100, 50, 0}, {150, 50, 0}, {150, 0, 0}, {100, 0, 0}}, 1, true),
         converterLine({{110, 10, 0}, {140.125, 40.5, 0}}, 2)});
    char* text = nullptr;
    size_t size = 0;
    FILE* stream = open_memstream(&text, &size);
    cnvWriteCutfileXml(stream, g_cnv_parts);
    // Closing the stream is what makes text and size final. The buffer comes from malloc and
    // belongs to the caller, so it is copied by its size and then freed.
    fclose(stream);
    const std::string written(text, size);
    free(text);
    cnvFreeParts();
    Job job;
    ASSERT_TRUE(readText(job, written)) << written;
    expectTheConvertersParts(job);
}

// The message outlives the document it came from (ASan watches the read).
TEST(CutJobXmlFiles, TheServerMessageOutlivesTheDocument) {
    ScopedPrefs prefs;
    TempDir folder;
    const std::string path = folder.file("refused.xml");
    ASSERT_TRUE(writeFile(path, cutfile("<error msg='Job 17 was cancelled by the planner'/>")));
    Job job;
    ASSERT_TRUE(job.readCutJobXmlFile(path.c_str()));
    char report[128];
    snprintf(report, sizeof report, "Server report: %s", job.server_message.c_str());
    EXPECT_STREQ(report, "Server report: Job 17 was cancelled by the planner");
    // An error element still counts as a successful read: the return value says that the document
    // was read, the state says whether there is a job to cut.
    EXPECT_EQ(job.state, kJobEmpty);
}

TEST(CutJobXmlFiles, WhatDoesNotReadLeavesTheJobAsItWas) {
    ScopedPrefs prefs;
    TempDir folder;
    const struct {
        const char* name;
        const char* text;  // none: no such file
    } cases[] = {
        {"missing.xml", nullptr},
        {"unclosed.xml", "<?xml version='1.0'?><cutfile material='3'><tool id='1'><polyline>"},
        {"two roots.xml", "<cutfile material='3'/><cutfile material='4'/>"},
        {"undeclared entity.xml", "<cutfile material='3'><warning msg='&nothing;'/></cutfile>"},
        {"empty.xml", ""},
        {"not xml.xml", "PU0,0;PD10,10;"},
    };
    for (const auto& c : cases) {
        const std::string path = folder.file(c.name);
        // An empty text is not a null one: empty.xml is created with no bytes, while missing.xml
        // is never created.
        if (c.text) {
            ASSERT_TRUE(writeFile(path, c.text));
        }
        Job job;
        // The job is filled first with values the bad files do not carry: id 9, where their
        // material is 3 or 4, a message and one line. A reader that changed the job before it had
        // parsed the whole file would show here.
        ASSERT_TRUE(readText(job, cutfile("<warning msg='before'/>"
                                          "<tool id='2' material_thickness='1'>"
                                          "<polyline><point x='1' y='1'/></polyline></tool>",
                                          " material='9'")));
        EXPECT_FALSE(job.readCutJobXmlFile(path.c_str())) << c.name;
        EXPECT_EQ(job.id, 9) << c.name;
        EXPECT_EQ(job.server_message, "before") << c.name;
        EXPECT_EQ(job.polylines.count, 1u) << c.name;
        EXPECT_EQ(job.state, kJobReady) << c.name;
    }
}

}  // namespace
