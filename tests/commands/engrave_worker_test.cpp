// The engraving worker on the recording controller, run on the test thread: the laser's rows (run-in
// moves, reversed rows, lag corrections) and the relief's rows, stops and refused rows, the runs that
// never start, and one laser run on the simulation controller (the Null Driver in simulated time).
#include <gtest/gtest.h>

#include "app/worker_threads.h"
#include "commands/engrave_frame.h"
#include "commands/engrave_worker.h"
#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "control/status_message.h"
#include "jobs/raster_image.h"
#include "tests/support/commands/command_harness.h"
#include "tests/support/control/feed_harness.h"
#include "tests/support/control/scoped_log.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using R = RasterLineResult;
using Trace = std::vector<std::string>;

// width x height pixels, each row's left half black and its right half white.
std::unique_ptr<RasterImage> halfBlackImage(unsigned width, unsigned height) {
    std::vector<uint8_t> pixels;
    for (unsigned y = 0; y < height; ++y) {
        for (unsigned x = 0; x < width; ++x) {
            const uint8_t v = x < width / 2 ? 0 : 255;
            pixels.insert(pixels.end(), {v, v, v, 255});
        }
    }
    return std::make_unique<RasterImage>(pixels, width, height, point3d{}, point3d{}, true, true);
}

// At the recording driver's 500 ticks/s, 4000 mm/s makes pixels of 1 mm: a 16 mm row is 2 bytes.
void setEngravePrefs(QorControlPrefs& p) {
    p.engrave_mode = 0;
    p.engrave_speed = 4000;
    p.engrave_center = {50, 50, 0};
    p.engrave_dimensions = {16, 2, 0};
    p.engrave_step = 1;
    p.engrave_extension = 5;
    p.engrave_positioning_delay = 0;
    p.engrave_invert = false;
    p.engrave_bidirectional = true;
    p.engrave_intensity = 50;
    p.engrave_spindle_speed = 50;
    p.engrave_tool = 1;
    p.engrave_back_z = 5;
    p.intensity_range = 100;
    p.home_pos = {0, 0, 20};
}

class EngraveWorker : public testing::Test {
  protected:
    EngraveWorker() {
        setEngravePrefs(prefs());
        g_status_message.set(nullptr);
    }

    static QorControlPrefs& prefs() { return *currentPrefs(); }
    testsupport::RecordingController& controller() { return harness_.controller(); }

    // One run of the worker on this thread over image (the test's own when none).
    void engrave(const RasterImage* image = nullptr) {
        const QorControlPrefs& p = prefs();
        EngraveRequest request;
        request.image = image ? image : image_.get();
        request.frame =
            engraveFrameCorners(p.engrave_center, p.engrave_dimensions, p.engrave_mirror, p.engrave_rotation);
        request.prefs = currentPrefs();
        g_worker_started = false;
        engraveImageThread(&request);
        EXPECT_TRUE(g_worker_started);
        EXPECT_TRUE(g_worker_finished);
        EXPECT_EQ(g_engrave_progress, 0);
    }
    std::string statusMessage() const {
        const auto text = g_status_message.get();
        return text ? *text : "(none)";
    }

    testsupport::CommandHarness harness_;
    testsupport::ScopedLog log_;
    std::unique_ptr<RasterImage> image_ = halfBlackImage(16, 3);
};

const Trace kLaserOpening = {"setToolIntensity 0.5", "delay 500", "setToolIntensity 0.5", "headDown",
                             "selectTool 1"};

Trace withOpening(const Trace& opening, const Trace& rest) {
    Trace trace = opening;
    trace.insert(trace.end(), rest.begin(), rest.end());
    return trace;
}

// Frame (42, 49) .. (58, 51), three rows 1 mm apart, run-ins and run-outs of 5 mm. Row 0's measured lag
// shifts the rows after it, row 1's only the rows run right to left.
TEST_F(EngraveWorker, BidirectionalLaserRowsChainAfterOneRunInMove) {
    controller().rasterLags = {0.5, 0.25};
    engrave();
    EXPECT_EQ(controller().trace(),
              withOpening(kLaserOpening, {
                                             "disableTool 0",
                                             "moveTo 37 51 0 10000",
                                             "enableTool 0",
                                             "rasterLine 42 51 0 58 51 0 63 50 0 4000 ff00",
                                             "rasterLine 58.5 50 0 42.5 50 0 37 49 0 4000 00ff",
                                             "rasterLine 41.5 49 0 57.5 49 0 63 48 0 4000 ff00",
                                             "disableTool 0",
                                         }));
    EXPECT_FALSE(controller().running);
    EXPECT_EQ(statusMessage(), "(none)");
}

TEST_F(EngraveWorker, UnidirectionalLaserRowsEachStartFromTheLeftWithTheToolOff) {
    prefs().engrave_bidirectional = false;
    prefs().engrave_invert = true;
    controller().rasterLags = {0.5, 0.25};
    engrave();
    EXPECT_EQ(controller().trace(),
              withOpening(kLaserOpening, {
                                             "disableTool 0",
                                             "moveTo 37 51 0 10000",
                                             "enableTool 0",
                                             "rasterLine 42 51 0 58 51 0 63 50 0 4000 00ff",
                                             "disableTool 0",
                                             "moveTo 37 50 0 10000",
                                             "enableTool 0",
                                             "rasterLine 41.5 50 0 57.5 50 0 63 49 0 4000 00ff",
                                             "disableTool 0",
                                             "moveTo 37 49 0 10000",
                                             "enableTool 0",
                                             "rasterLine 41.5 49 0 57.5 49 0 63 48 0 4000 00ff",
                                             "disableTool 0",
                                         }));
}

// Without a tool the approach only moves; a bidirectional run then never switches anything.
TEST_F(EngraveWorker, WithoutAToolOnlyTheRunInMoveIsMade) {
    prefs().engrave_tool = 0;
    engrave();
    EXPECT_EQ(controller().trace(), withOpening({"setToolIntensity 0.5", "delay 500", "setToolIntensity 0.5",
                                                 "headDown", "selectTool 0"},
                                                {
                                                    "moveTo 37 51 0 10000",
                                                    "rasterLine 42 51 0 58 51 0 63 50 0 4000 ff00",
                                                    "rasterLine 58 50 0 42 50 0 37 49 0 4000 00ff",
                                                    "rasterLine 42 49 0 58 49 0 63 48 0 4000 ff00",
                                                    "disableTool 0",
                                                }));
}

TEST_F(EngraveWorker, ARefusedLaserRowEndsTheEngravingWithItsTextInTheStatusBar) {
    const struct {
        R code;
        const char* text;
    } cases[] = {
        {R::kOutside, "Raster Scanline extends Outside Working Area"},
        {R::kRampTooShort, "Scanline acceleration ramp extensions too short"},
        {R::kSpeedNotReached, "Acceleration ramp too short for desired speed and acceleration"},
        {R::kStopped, "Emergency/Error during Raster Engraving"},
        {R::kNoRawChannel, "Raster Engraving requires interpolated tool intensity"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        controller().clearTrace();
        controller().stopRequested = false;
        controller().rasterResults = {R::kDone, c.code};
        g_status_message.set(nullptr);
        engrave();
        const Trace& trace = controller().trace();
        ASSERT_GE(trace.size(), 2u);
        EXPECT_EQ(trace[trace.size() - 2].rfind("rasterLine 58 50 0 42 50 0", 0), 0u)
            << trace[trace.size() - 2];
        EXPECT_EQ(trace.back(), "disableTool 0");
        EXPECT_EQ(statusMessage(), c.text);
        EXPECT_FALSE(controller().running);
    }
}

// Relief of a black, a dark grey (64) and a white pixel: depth 2 below the top at 1, white deepest.
TEST_F(EngraveWorker, ReliefRowsRunBetweenBackZMovesAndEndAtHome) {
    QorControlPrefs& p = prefs();
    p.engrave_mode = 1;
    p.engrave_speed = 20;
    p.engrave_dimensions = {10, 1, 2};
    const std::vector<uint8_t> pixels = {0, 0, 0, 255, 64, 64, 64, 255, 255, 255, 255, 255,
                                         0, 0, 0, 255, 64, 64, 64, 255, 255, 255, 255, 255};
    const RasterImage image(pixels, 3, 2, point3d{}, point3d{}, true, true);
    const Trace opening = {"setToolIntensity 0.5", "delay 500", "setToolIntensity 0.5", "headDown",
                           "selectTool 1"};
    const Trace rows = {
        "moveTo 45 50.5 5 10000",
        "movePath 20 10000 0 45,50.5,1 50,50.5,0.5 55,50.5,-0.992188",
        "moveTo 55 50.5 5 10000",
        "moveTo 55 49.5 5 10000",
        "movePath 20 10000 0 55,49.5,-0.992188 50,49.5,0.5 45,49.5,1",
        "moveTo 45 49.5 5 10000",
    };
    engrave(&image);
    Trace expected = withOpening(opening, rows);
    expected.insert(expected.end(), {"selectTool 0", "headUp", "moveTo 0 0 20 10000"});
    EXPECT_EQ(controller().trace(), expected);
    EXPECT_FALSE(controller().running);

    // A stop in the first row skips the rest and the way home.
    controller().clearTrace();
    controller().stopAfterCalls = int(opening.size()) + 1;
    engrave(&image);
    EXPECT_EQ(controller().trace(), withOpening(opening, Trace(rows.begin(), rows.begin() + 3)));
    EXPECT_FALSE(controller().running);
}

// None of these moves anything, and each leaves both marks set with the controller as it was.
TEST_F(EngraveWorker, RunsThatCannotEngraveMoveNothing) {
    const Trace intensityOnly = {"setToolIntensity 0.5", "delay 500", "setToolIntensity 0.5"};
    const auto narrow = halfBlackImage(7, 3);
    const auto oneColumn = halfBlackImage(1, 3);
    const struct {
        const char* what;
        std::function<void(QorControlPrefs&)> set;
        const RasterImage* image;
        Trace trace;
        const char* log;
    } cases[] = {
        {"laser row under 8 pixels", [](QorControlPrefs& p) { p.engrave_dimensions.x = 6; }, nullptr,
         intensityOnly, ""},
        {"image under 8 pixels wide", [](QorControlPrefs&) {}, narrow.get(), intensityOnly, ""},
        {"laser under 2 rows", [](QorControlPrefs& p) { p.engrave_dimensions.y = 0.5; }, nullptr,
         intensityOnly, ""},
        {"no step", [](QorControlPrefs& p) { p.engrave_step = 1e-6; }, nullptr, {}, ""},
        {"laser at speed 0",
         [](QorControlPrefs& p) { p.engrave_speed = 0; },
         nullptr,
         {},
         "Engraving refused: speed 0 mm/s\n"},
        {"laser raster over the budget",
         [](QorControlPrefs& p) {
             p.engrave_speed = 1e-3;
             p.engrave_dimensions.x = 200;
         },
         nullptr,
         {},
         "exceed the budget of 268435456\n"},
        {"relief at speed 0",
         [](QorControlPrefs& p) {
             p.engrave_mode = 1;
             p.engrave_speed = 0;
         },
         nullptr,
         {},
         "Engraving refused: speed 0 mm/s\n"},
        {"relief under 2 pixels wide",
         [](QorControlPrefs& p) { p.engrave_mode = 1; },
         oneColumn.get(),
         {},
         ""},
        {"relief over the budget",
         [](QorControlPrefs& p) {
             p.engrave_mode = 1;
             p.engrave_step = 1e-5;
             p.engrave_dimensions.y = 1000;
         },
         nullptr,
         {},
         "exceed the budget of 268435456\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setEngravePrefs(prefs());
        c.set(prefs());
        const std::string logBefore = log_.text();
        controller().clearTrace();
        engrave(c.image);
        EXPECT_EQ(controller().trace(), c.trace);
        EXPECT_FALSE(controller().running);
        const std::string logged = log_.text().substr(logBefore.size());
        if (*c.log) {
            EXPECT_NE(logged.find(c.log), std::string::npos) << logged;
        }
        EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), *c.log ? 1 : 0) << logged;
    }
}

// The hand-off's refusal: the worker neither moves nor clears the running mark of whoever runs.
TEST_F(EngraveWorker, ARunningControllerIsLeftAlone) {
    controller().beginWork(controller().running);
    engrave();
    EXPECT_TRUE(controller().trace().empty());
    EXPECT_TRUE(controller().running);
    controller().endWork(controller().running);
}

// The laser on the simulation controller, the Null Driver in simulated time: every row is streamed,
// the head ends at the last row's run-out, and the controller is idle again.
TEST(EngraveWorkerNullDriver, ALaserRunStreamsEveryRowAndEndsIdle) {
    testsupport::FeedHarness h(testsupport::HarnessMachine::Simulation, [](QorControlPrefs& p) {
        setEngravePrefs(p);
        p.engrave_speed = 50;
        p.engrave_center = {100, 100, 0};
        p.engrave_dimensions = {20, 2, 0};
        p.engrave_tool = 0;
    });
    QorControlFeed& c = h.controller();
    ASSERT_TRUE(c.initialised);
    // The pixels need an interpolated intensity channel; the one a drive channel no axis uses. Run-ins
    // are planned at a point a millimetre.
    c.intensityChannels[c.intensityChannel].interpAxis = 9;
    c.smoothCheckDist = 1;
    for (int a = kAxisX; a <= kAxisC; ++a) {
        ASSERT_NE(c.axes[a]->drive, 9);
    }
    g_status_message.set(nullptr);
    const auto image = halfBlackImage(64, 8);
    EngraveRequest request;
    request.image = image.get();
    request.frame = engraveFrameCorners({100, 100, 0}, {20, 2, 0}, 0, 0);
    request.prefs = currentPrefs();
    g_controller = &c;
    engraveImageThread(&request);
    g_controller = nullptr;

    EXPECT_TRUE(g_worker_started);
    EXPECT_TRUE(g_worker_finished);
    EXPECT_FALSE(c.running);
    EXPECT_FALSE(g_status_message.get()) << *g_status_message.get();
    // Bidirectional: the third row runs left to right and runs out 5 mm past the frame's right edge.
    const PathPoint end = h.position();
    EXPECT_NEAR(end.x, 115, 0.01);
    EXPECT_NEAR(end.y, 98, 0.01);
    EXPECT_GT(h.samples().size(), 100u);
}

// A relief of any mode but milling runs its rows as scan lines whose intensity follows the grey values;
// on the simulation controller it ends idle at the home position.
TEST(EngraveWorkerNullDriver, AReliefOfScanLinesEndsAtHome) {
    testsupport::FeedHarness h(testsupport::HarnessMachine::Simulation, [](QorControlPrefs& p) {
        setEngravePrefs(p);
        p.engrave_mode = 2;
        p.engrave_speed = 50;
        p.engrave_back_z = 0;
        p.engrave_center = {100, 100, 0};
        p.engrave_dimensions = {20, 2, 0};
        p.home_pos = {10, 20, 0};
    });
    QorControlFeed& c = h.controller();
    ASSERT_TRUE(c.initialised);
    const auto image = halfBlackImage(16, 4);
    EngraveRequest request;
    request.image = image.get();
    request.frame = engraveFrameCorners({100, 100, 0}, {20, 2, 0}, 0, 0);
    request.prefs = currentPrefs();
    const size_t before = h.samples().size();
    g_controller = &c;
    engraveImageThread(&request);
    g_controller = nullptr;

    EXPECT_FALSE(c.running);
    EXPECT_GT(h.samples().size(), before + 100);
    const PathPoint end = h.position();
    EXPECT_NEAR(end.x, 10, 0.01);
    EXPECT_NEAR(end.y, 20, 0.01);
}

}  // namespace
