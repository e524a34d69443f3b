// kelvane's bare modes through the real program: -break writes the strokes broken at their corners,
// -split the cleaned-up lines cut into pages; neither builds parts or runs the report. Frasle cutting
// through the whole run.
#include <gtest/gtest.h>

#include <string>

#include "tests/converter/kelvane_runner.h"

using testsupport::readFile;
using testsupport::writeFile;

namespace {

const char* const kBentStroke = "IN;SP1;PU100,100;PD200,100,200,200;PU;";
const char* const kBrokenStroke = "SP1;\r\nPU100,100;\r\nPD200,100;\r\nSP1;\r\nPU200,100;\r\nPD200,200;\r\n";

struct ModeRun : KelvaneRunner {
    // kelvane on the plot with the options before the two paths; answers what it wrote.
    std::string convert(const std::string& plot, const std::vector<std::string>& options) {
        writeFile(dir.file("in.plt"), plot);
        std::vector<std::string> arguments = options;
        arguments.push_back(dir.file("in.plt"));
        arguments.push_back(dir.file("out.plt"));
        run(arguments);
        EXPECT_EQ(status, 0) << messages;
        return readFile(dir.file("out.plt"));
    }
};

TEST(KelvaneModes, BreakWritesThePiecesAndNoReport) {
    ModeRun run;
    EXPECT_EQ(run.convert(kBentStroke, {"-break"}), kBrokenStroke);
    EXPECT_EQ(run.reported(), "");
}

TEST(KelvaneModes, BreakWinsOverSplit) {
    ModeRun run;
    EXPECT_EQ(run.convert(kBentStroke, {"-break", "-split", "100"}), kBrokenStroke);
}

TEST(KelvaneModes, SplitCutsALineIntoPagesAndNoReport) {
    ModeRun run;
    EXPECT_EQ(run.convert("IN;SP2;PU0,0;PD10000,0;PU;", {"-split", "100"}),
              "SP2;\r\nPU0,0;\r\nPD3996,0;\r\nSP2;\r\nPU4000,0;\r\nPD7996,0;\r\nSP2;\r\nPU8000,0;\r\nPD10000,"
              "0;\r\n");
    EXPECT_EQ(run.reported(), "");
}

// Pages far narrower than the band at their ends would mean billions of empty strips.
TEST(KelvaneModes, SplitIntoPagesOfAlmostNothingEndsAtOnceEmpty) {
    ModeRun run;
    EXPECT_EQ(run.convert("IN;SP2;PU0,0;PD10000,0;PU;", {"-split", "1e-9"}), "");
}

TEST(KelvaneModes, EmptyDrawingFallsBackToTheNormalRun) {
    for (const char* option : {"-break", "-split"}) {
        ModeRun run;
        std::vector<std::string> options{option};
        if (std::string(option) == "-split") {
            options.push_back("100");
        }
        EXPECT_EQ(run.convert("IN;SP1;", options), "IN;SP1;") << option;
        EXPECT_EQ(run.reported(), "0\n0\n" + run.dir.file("out.plt") + "\n") << option;
    }
}

TEST(KelvaneModes, FrasleCutWritesTheOutlineAsItsSides) {
    ModeRun run;
    run.configure(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<storable-file>\n"
        "  <object id=\"0\" class=\"STORABLE-HEADER\">\n    <int name=\"num-objects\">2</int>\n"
        "    <string name=\"application\">qorcontrol</string>\n    <string name=\"version\">8.0.4</string>\n"
        "  </object>\n  <object id=\"1\" class=\"qorcnv-config\">\n    <bool "
        "name=\"vedevi_cut\">True</bool>\n"
        "  </object>\n</storable-file>\n");
    // A clockwise square of 100 mm: every start lies near a limit. The upright sides are halved and
    // each half turned to end at its limit; the flat sides run toward smaller x.
    EXPECT_EQ(run.convert("IN;SP1;PU0,0;PD4000,0,4000,4000,0,4000,0,0;PU;", {}),
              "IN;\r\nSP1;\r\nPU0,4000;\r\nPD0,1800;\r\nSP1;\r\nPU0,2200;\r\nPD0,0;\r\n"
              "SP1;\r\nPU4000,4000;\r\nPD0,4000;\r\nSP1;\r\nPU4000,0;\r\nPD4000,2200;\r\n"
              "SP1;\r\nPU4000,1800;\r\nPD4000,4000;\r\nSP1;\r\nPU4000,0;\r\nPD0,0;\r\nPU;\r\nSP;\r\n");
    EXPECT_EQ(run.reported(), "100\n100\n" + run.dir.file("out.plt") + "\n");
}

}  // namespace
