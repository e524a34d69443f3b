#include "config/qorcontrol_prefs.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// An edit that runs another (a widget's signal handler while the dialog is read back): the inner
// one goes into the outer one's copy, and both are published together once, when the outer ends.
TEST(PrefsPublishEdit, AnEditInsideAnEditKeepsBothFields) {
    const std::shared_ptr<QorControlPrefs> previous = currentPrefs();
    const auto before = std::make_shared<QorControlPrefs>();
    setCurrentPrefs(before);

    std::shared_ptr<QorControlPrefs> inner;
    const std::shared_ptr<QorControlPrefs> outer =
        editCurrentPrefs([&inner, &before](QorControlPrefs& prefs) {
            prefs.job_repeat_max = 3;
            inner = editCurrentPrefs([](QorControlPrefs& nested) {
                EXPECT_EQ(nested.job_repeat_max, 3) << "the outer edit's copy, as it stands";
                nested.workpiece_rotation = 0.5;
            });
            EXPECT_EQ(currentPrefs(), before) << "nothing published before the outer edit ends";
            prefs.job_repeat_n = 2;
        });
    const std::shared_ptr<QorControlPrefs> after =
        editCurrentPrefs([](QorControlPrefs& prefs) { prefs.job_repeat_n = 4; });
    const std::shared_ptr<QorControlPrefs> current = currentPrefs();
    setCurrentPrefs(previous);

    EXPECT_EQ(inner, outer);
    EXPECT_EQ(outer->job_repeat_max, 3);
    EXPECT_EQ(outer->workpiece_rotation, 0.5);
    EXPECT_EQ(outer->job_repeat_n, 2);
    EXPECT_EQ(before->workpiece_rotation, 0) << "the published record is not written";
    ASSERT_NE(after, outer) << "an edit after the outer one ended is an edit of its own";
    EXPECT_EQ(current, after);
    EXPECT_EQ(after->workpiece_rotation, 0.5);
    EXPECT_EQ(after->job_repeat_n, 4);
}

}  // namespace
