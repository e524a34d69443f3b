// The preview list: one record per path with its tool, drawn points and done mark, rebuilt the same
// by every build, and made without a mark on the canvas.
#include "program/motion_actions.h"
#include "tests/program/cnc_testing.h"
#include "tests/support/recording_canvas.h"

#include <vector>

namespace {

// Lists the numbers in program order and passes over actions that are not paths.
std::vector<int> dsnOfPaths(const CncProgram& program) {
    std::vector<int> dsn;
    for (const auto& action : program.actions) {
        if (auto* path = dynamic_cast<const movePathAction*>(action.get())) {
            dsn.push_back(path->dsn);
        }
    }
    return dsn;
}

class ProgramPreview : public CncProgramTest {};

TEST_F(ProgramPreview, RecordsEachPathWithItsToolPointsAndDoneMark) {
    prefs->offset = {1, 2, 0};
    auto p = program("G0 X0 Y0\nG1 X10 F600\nT3 M6\nG0 X20 Y0\nG1 X30\nG1 Y5\n");
    const std::vector<int> before = dsnOfPaths(*p);
    // Paths carry -1 until a preview build numbers them.
    ASSERT_EQ(before, (std::vector<int>{-1, -1}));
    // Action 0 is the rapid, so the first path is action 1. The cast to a reference throws if the
    // order of actions changes, instead of giving a null pointer.
    dynamic_cast<movePathAction&>(*p->actions[1]).done = true;
    ASSERT_EQ(p->buildPreview(), 2);
    ASSERT_EQ(p->preview.size(), 2u);
    EXPECT_EQ(p->preview[0].tool, 0);
    EXPECT_TRUE(p->preview[0].done);
    ASSERT_EQ(p->preview[0].points.size(), 2u);
    // The recorded points include the offset: X10 + 1 = 11 and Y0 + 2 = 2.
    EXPECT_EQ(p->preview[0].points[1].x, 11);
    EXPECT_EQ(p->preview[0].points[1].y, 2);
    EXPECT_EQ(p->preview[1].tool, 3);
    EXPECT_FALSE(p->preview[1].done);
    // The start X20 Y0 and the two G1 targets make three points.
    EXPECT_EQ(p->preview[1].points.size(), 3u);
    // Each path's number is now the index of its record in the preview list.
    EXPECT_EQ(dsnOfPaths(*p), (std::vector<int>{0, 1}));
}

TEST_F(ProgramPreview, TwoBuildsGiveTheSameRecordsAndDrawNothing) {
    testsupport::RecordingCanvas canvas;
    auto p = program("G1 X10 Y10 F600\nG1 X20\nG0 X0\nG1 Y30\nG205 P1\nG0 X5\nG1 X6\n");
    const int first = p->buildPreview();
    const std::vector<int> dsn = dsnOfPaths(*p);
    // A copy, because the second build replaces the program's own list.
    const PreviewList records = p->preview;
    EXPECT_EQ(p->buildPreview(), first);
    EXPECT_EQ(dsnOfPaths(*p), dsn);
    ASSERT_EQ(p->preview.size(), records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(p->preview[i].points.size(), records[i].points.size());
        EXPECT_EQ(p->preview[i].tool, records[i].tool);
    }
    // The build may switch drawing off and on, but no colour or line may reach the canvas.
    for (const testsupport::CanvasCall& call : canvas.calls) {
        EXPECT_EQ(call.name, "setDrawingEnabled");
    }
    EXPECT_TRUE(canvas.drawingEnabled());
    EXPECT_FALSE(p->busy);
}

// A canvas on which the GUI's draw pass comes in while the build is under way.
class DrawDuringBuild : public testsupport::RecordingCanvas {
  public:
    explicit DrawDuringBuild(CncProgram& program) : program_(program) {}

    // Switching drawing off marks the moment a build is under way, so the draw pass is started
    // from here. Drawing is turned on around it, which leaves the busy mark as the only thing that
    // can keep the pass quiet. The calls name the base class so that they do not enter this
    // override again.
    void setDrawingEnabled(bool on) override {
        RecordingCanvas::setDrawingEnabled(on);
        if (!on) {
            // The GUI's frame, on a canvas that draws.
            RecordingCanvas::setDrawingEnabled(true);
            program_.draw(1);
            // The rest of the build expects the canvas to be off.
            RecordingCanvas::setDrawingEnabled(false);
        }
    }

  private:
    CncProgram& program_;
};

TEST_F(ProgramPreview, ADrawPassDuringABuildDrawsNothing) {
    auto p = program("G0 X5 Y5\nG1 X10 F600\n");
    // Declared after the program it refers to, so it is destroyed first.
    DrawDuringBuild canvas(*p);
    EXPECT_EQ(p->buildPreview(), 1);
    for (const testsupport::CanvasCall& call : canvas.calls) {
        EXPECT_EQ(call.name, "setDrawingEnabled");
    }
    EXPECT_FALSE(p->busy);
}

TEST_F(ProgramPreview, IsBuiltWithoutACanvas) {
    // No canvas object exists in this test, so the build must cope without one.
    auto p = program("G1 X10 Y10 F600\nG1 X20\n");
    EXPECT_EQ(p->buildPreview(), 1);
}

TEST_F(ProgramPreview, EmptyProgramHasNoRecords) {
    auto p = program("");
    EXPECT_EQ(p->buildPreview(), 0);
    EXPECT_TRUE(p->preview.empty());
}

}  // namespace
