// A program's tool measuring beside another thread that publishes edited preferences: each measurement
// happens while that thread holds a copy it took before, and publishes it once the value is measured.
#include "tests/program/run_testing.h"
#include "tests/support/program/fake_tool_measuring.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

constexpr int kHolder = 4;

// The sensor of one measurement at a time: it answers only once the publisher holds its copy, and
// lets the publisher go on as it answers.
class PublishingSensor : public testsupport::FakeToolMeasuring {
  public:
    PublishingSensor() : publisher_([this] { publishEachMeasurement(); }) {}
    ~PublishingSensor() override {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        publisher_.join();
    }

    double measureToolRadius() override { return answerWithPublish(FakeToolMeasuring::measureToolRadius()); }
    double measureToolLength(double x, double y) override {
        return answerWithPublish(FakeToolMeasuring::measureToolLength(x, y));
    }

  private:
    double answerWithPublish(double value) {
        std::unique_lock<std::mutex> lock(mutex_);
        ++asked_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return copied_ == asked_; });
        ++answered_;
        changed_.notify_all();
        return value;
    }

    // The copy is taken before the sensor answers, and published after.
    void publishEachMeasurement() {
        std::unique_lock<std::mutex> lock(mutex_);
        while (!stop_) {
            if (asked_ == copied_) {
                changed_.wait(lock);
                continue;
            }
            lock.unlock();
            editCurrentPrefs([this](QorControlPrefs& prefs) {
                ++prefs.job_repeat_n;
                std::unique_lock<std::mutex> held(mutex_);
                ++copied_;
                changed_.notify_all();
                changed_.wait(held, [this] { return answered_ == copied_; });
            });
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    int asked_ = 0, copied_ = 0, answered_ = 0;
    bool stop_ = false;
    std::thread publisher_;
};

class PrefsPublishMeasure : public CncRunFixture {
  protected:
    PrefsPublishMeasure() {
        prefs->use_toolbox = false;
        prefs->tool_radius[kHolder] = 0.5;
        prefs->tool_offset[kHolder].z = 20;
        controller.currentTool = kHolder;
    }
};

TEST_F(PrefsPublishMeasure, MeasuredRadiusAndLengthSurviveAConcurrentPublish) {
    struct {
        const char* program;
        double radius, length;  // what the record holds after the run
    } cases[] = {
        {"T4 M6\nG1 X10 Y10 F1000\nG209\nG1 X20\n", 1.25, 20},
        {"T4 M6\nG208\nG1 X10 Y10 F1000\n", 0.5, 42.5},
        {"T4 M6\nG209\nG1 X10 Y10 F1000\nG208\nG1 X20\n", 1.25, 42.5},
    };
    for (const auto& c : cases) {
        prefs->tool_radius[kHolder] = 0.5;
        prefs->tool_offset[kHolder].z = 20;
        const int repeats = prefs->job_repeat_n;
        int measured = 0;
        {
            PublishingSensor sensor;
            sensor.radius = 1.25;
            sensor.length = 42.5;
            controller.currentTool = kHolder;
            EXPECT_TRUE(program(c.program)->run(&controller)) << c.program;
            measured = sensor.radiusCalls + sensor.lengthCalls;
        }
        EXPECT_GT(measured, 0) << c.program;
        EXPECT_EQ(currentPrefs()->tool_radius[kHolder], c.radius) << c.program;
        EXPECT_EQ(currentPrefs()->tool_offset[kHolder].z, c.length) << c.program;
        EXPECT_EQ(currentPrefs()->job_repeat_n, repeats + measured) << "the publisher's edits stay too";
    }
}

}  // namespace
