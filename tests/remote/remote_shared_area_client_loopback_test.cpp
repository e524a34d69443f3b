// Two heads' shared-area clients against our own command server as the master, with a small job of
// four lines on a 0..1000 table: the areas they are granted, the job share, the walk through each
// head's lines and the done marks seen from the other head.
#include "remote/remote_shared_area_client.h"
#include "tests/remote/remote_job_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

class SharedAreaClientLoopback : public ctrltest::RemoteJobTest {
  protected:
    SharedAreaClientLoopback() {
        prefs_->limit_min = {0, 0, 0};
        prefs_->limit_max = {1000, 1000, 0};
    }

    std::unique_ptr<RemoteSharedAreaClient> head(int id) {
        RemoteSharedAreaSettings settings;
        settings.head_id = id;
        settings.host = "127.0.0.1";
        settings.port = server().boundPort();
        settings.user = "user1";
        settings.password = "secret1";
        return std::make_unique<RemoteSharedAreaClient>(settings);
    }

    // Four lines of 50 mm along X at x 100, 300, 500 and 700 (y 100), cut at 1 to 4 s, executing.
    void installShareJob() {
        std::vector<Polyline*> lines;
        for (int i = 0; i < 4; ++i) {
            lines.push_back(line({{100 + 200.0 * i, 100, 0}, {150 + 200.0 * i, 100, 0}}));
            lines.back()->cut_time = i + 1;
        }
        const std::shared_ptr<Job> job = installJob(lines);
        job->state = kJobExecuting;
        job->executing = true;
        job->id = 42;
        controller_.beginWork(controller_.running);
        controller_.simulation = false;
    }

    // The ids of the head's lines: the first with reset, then without until none.
    static std::vector<int> lineIds(RemoteSharedAreaClient& head) {
        std::vector<int> ids;
        for (auto line = head.getNextSharedWorkingAreaPolyline(true); line;
             line = head.getNextSharedWorkingAreaPolyline(false)) {
            ids.push_back(line->id);
        }
        return ids;
    }
};

TEST_F(SharedAreaClientLoopback, TwoHeadsShareTheTableAndTheJob) {
    installShareJob();
    auto head0 = head(0);
    auto head1 = head(1);
    ASSERT_TRUE(head0->checkConnection(false));
    ASSERT_TRUE(head1->checkConnection(false));
    EXPECT_FALSE(head0->getNRegisteredSharedWorkingAreas());

    point3d low0{0, 0, 0}, high0{500, 1000, 0}, low1{300, 0, 0}, high1{1000, 1000, 0};
    ASSERT_TRUE(head0->requestArea(1, {100, 500, 0}, low0, high0));
    ASSERT_TRUE(head1->requestArea(2, {800, 500, 0}, low1, high1));
    EXPECT_LE(high0.x, low1.x);  // side by side, no overlap
    EXPECT_TRUE(head0->getNRegisteredSharedWorkingAreas());
    EXPECT_TRUE(head1->getNRegisteredSharedWorkingAreas());

    point3d start, end;
    ASSERT_TRUE(head1->requestJobShare(30, start, end));
    EXPECT_EQ(std::vector<double>({start.x, start.y, end.x, end.y}), std::vector<double>({400, 0, 850, 200}));
    ASSERT_TRUE(head0->requestJobShare(70, start, end));
    int job = -1;
    EXPECT_TRUE(head1->isExecutingJob(job));
    EXPECT_EQ(job, 42);

    // The master hands the lines the two shares have in common to both: the done marks decide.
    EXPECT_EQ(lineIds(*head1), std::vector<int>({2, 3}));
    EXPECT_EQ(lineIds(*head0), std::vector<int>({1, 2, 3}));
    const struct {
        RemoteSharedAreaClient& cutter;
        RemoteSharedAreaClient& other;
        int id;
    } marks[] = {{*head1, *head0, 2}, {*head1, *head0, 3}, {*head0, *head1, 1}};
    for (const auto& mark : marks) {
        EXPECT_FALSE(mark.other.checkPolylineDone(mark.id)) << mark.id;
        mark.cutter.markPolylineDone(mark.id);
        EXPECT_TRUE(mark.other.checkPolylineDone(mark.id)) << mark.id;
    }
}

}  // namespace
