// Whole conversions of a DXF drawing (data/dxf_e2e, made by make_dxf_drawings.py) through the real
// filter, its text drawn with the stroke font made from the Hershey glyphs: the plot and the cut job
// must equal the golden files beside it, and the cut job's parts must be the parts the script drew.
// The runs use their own configuration, which reads text and switches the common cut off.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/process.h"
#include "tests/converter/cutfile_testing.h"
#include "tests/converter/dxf_text_testing.h"
#include "tests/converter/e2e_parts.h"
#include "tests/converter/folder_testing.h"
#include "tests/converter/kelvane_runner.h"
#include "tests/support/temp_dir.h"

using e2e::cutJobParts;
using e2e::DrawnPart;
using e2e::drawnParts;
using e2e::expectPartsAsDrawn;
using testing::HasSubstr;
using testing::Not;
using testsupport::readFile;
using testsupport::TempDir;

namespace {

const std::string kData = CONVERTER_TEST_DIR "/data/dxf_e2e/";
const std::string kLabelledParts = kData + "labelled_parts";

// One kelvane -dxf run with the configuration of the mode ("hpgl" or "xml"): the filter on PATH, the
// Hershey stroke font in the drives, temporary files in a folder of their own.
struct DxfRun : FilteredRun {
    DxfRun(const std::string& drawing, const std::string& mode, const std::string& output) {
        EXPECT_TRUE(writeDxfFontFromJhf(dir.path(), "/usr/share/hershey-fonts/futural.jhf"));
        configure(readFile(kData + "kelvane_" + mode + ".xml"));
        convert({"-dxf", drawing}, output);
    }
};

TEST(KelvaneDxfE2E, PlotEqualsTheGoldenPlot) {
    const DxfRun run(kLabelledParts + ".dxf", "hpgl", "out.plt");
    EXPECT_EQ(run.status, 0);
    EXPECT_THAT(run.messages, Not(HasSubstr("Error"))) << "the font and the filter worked";
    EXPECT_TRUE(run.written == readFile(kLabelledParts + "_out.plt"))
        << "the plot differs from the golden one";
    EXPECT_EQ(entriesIn(run.temporaries.path()), 0);
}

TEST(KelvaneDxfE2E, CutJobEqualsTheGoldenJobAndHoldsTheDrawnParts) {
    const DxfRun run(kLabelledParts + ".dxf", "xml", "out.xml");
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(maskedCutfileTime(run.written) == maskedCutfileTime(readFile(kLabelledParts + "_out.xml")))
        << "the cut job differs from the golden one";
    const std::map<int, DrawnPart> written = cutJobParts(run.written);
    expectPartsAsDrawn(written, drawnParts(kLabelledParts + ".parts"));
    // Every part carries its label: the text strokes are pen 0, the cut job's tool 0.
    EXPECT_THAT(run.written,
                HasSubstr("<tool id=\"0\">\n<part id=\"1\">\n    <polyline id=\"1\" tool=\"0\""));
}

// Input the filter cannot read leaves an empty drawing: the output is a copy of the input and the
// report gets a size of nothing.
TEST(KelvaneDxfE2E, BadInputGivesACopyAndAnEmptyReport) {
    TempDir inputs;
    const std::string cases[][2] = {
        {"not_dxf.dxf", "IN;SP1;PU0,0;PD100,0;\n"},
        {"broken.dxf", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n"},  // ends inside a group
    };
    for (const auto& [name, bytes] : cases) {
        testsupport::writeFile(inputs.file(name), bytes);
        const DxfRun run(inputs.file(name), "xml", "out.xml");
        EXPECT_EQ(run.status, 0) << name;
        EXPECT_EQ(run.written, bytes) << name;
        EXPECT_EQ(run.reported(), "0\n0\n" + run.dir.file("out.xml") + "\n") << name;
        EXPECT_EQ(entriesIn(run.temporaries.path()), 0) << name;
    }
}

TEST(KelvaneDxfE2EPeer, XmllintAcceptsTheCutJob) {
    EXPECT_EQ(platform::runProgram({"xmllint", "--noout", kLabelledParts + "_out.xml"}), 0);
}

}  // namespace
