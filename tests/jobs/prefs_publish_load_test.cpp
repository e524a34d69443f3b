// A drawing load beside a thread that keeps publishing edited preferences, as the command server does
// when it sets a work origin while the operator opens a plot.
#include "jobs/job.h"
#include "tests/jobs/import_testing.h"
#include "tests/support/control/scoped_prefs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>

namespace {

constexpr int kStrokes = 200000;
constexpr double kShallow = 1, kDeep = 3;  // mm, the two depths the publisher swaps

// Publishes edits one after another, each swapping the depth of the table's first row, until told to
// stop. Every publish frees the record before it unless a reader still holds that one.
class DepthPublisher {
  public:
    DepthPublisher()
        : thread_([this] {
              while (!stop_) {
                  editCurrentPrefs([](QorControlPrefs& prefs) {
                      double& depth = prefs.import_tool_table->rows[0].depth;
                      depth = depth == kShallow ? kDeep : kShallow;
                  });
                  ++published_;
              }
          }) {}
    ~DepthPublisher() {
        stop_ = true;
        thread_.join();
    }

    // Returns once at least one more publish than now has been made.
    int waitForNextPublish() const {
        const int seen = published_;
        while (published_ == seen) {
            std::this_thread::yield();
        }
        return published_;
    }
    int published() const { return published_; }

  private:
    std::atomic<bool> stop_{false};
    std::atomic<int> published_{0};
    std::thread thread_;
};

class PrefsPublishLoad : public testing::Test {
  protected:
    PrefsPublishLoad() {
        prefs_->import_tool_table_enabled = true;
        prefs_->home_pos.z = 10;  // above the work origin: depths point down
        ImportToolRow& row = prefs_->import_tool_table->rows[0];
        row.active = true;
        row.pen_nr = 1;
        row.tool_nr = 2;
        row.depth = kShallow;
    }

    testsupport::ScopedPrefs prefs_;
};

// The load keeps the record it began with: every line takes one depth, though the table changed
// thousands of times under it.
TEST_F(PrefsPublishLoad, AnHpglLoadKeepsThePenTableItBeganWith) {
    std::string plot = "IN;SP1;";
    for (int i = 0; i < kStrokes; ++i) {
        plot += "PU0," + std::to_string(i % 1000) + ";PD40," + std::to_string(i % 1000) + ";";
    }
    Job job;
    DepthPublisher publisher;
    const int before = publisher.waitForNextPublish();
    importtesting::readText(job, plot, &Job::readHpgl);
    EXPECT_GT(publisher.published(), before) << "no publish came during the load";

    ASSERT_EQ(job.polylines.count, unsigned(kStrokes));
    std::set<double> depths;
    for (unsigned i = 0; i < job.polylines.count; ++i) {
        depths.insert(job.polylines[i]->points[0].z);
    }
    EXPECT_EQ(depths.size(), 1u);
    EXPECT_TRUE(*depths.begin() == -kShallow || *depths.begin() == -kDeep) << *depths.begin();
}

}  // namespace
