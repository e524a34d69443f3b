// The table walk on fake handlers, without a display: which rows and family members reach the handler,
// with which names and fields, and what the walk reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ui_value.h"

namespace {

// What one handler call was given. The name and text are copied into strings, so they stay valid
// after the walk has ended; the data pointer is kept as it came, since the tests only compare
// addresses.
struct Call {
    std::string name;
    void* data;
    std::string text;
};

std::vector<Call> g_calls;
std::string g_failing_name;  // the handler fails for the member of this name

// Serves as both the fill and the read handler. It writes 7 into the row it is handed, so that a
// test can tell afterwards whether that row was the table's own or a copy, and it refuses the one
// name held in g_failing_name.
bool recordRowCall(GtkWidget*, UIValue* row) {
    g_calls.push_back({row->name, row->data, row->text});
    row->int_value = 7;
    return g_failing_name != row->name;
}

class UIValueWalk : public testing::Test {
  protected:
    void SetUp() override {
        g_calls.clear();
        g_failing_name.clear();
        setUIValueHandlers(recordRowCall, recordRowCall);
    }
    // The handlers are global, so the recorder is taken out again after each test.
    void TearDown() override { setUIValueHandlers(nullptr, nullptr); }
};

std::vector<std::string> calledNames() {
    std::vector<std::string> names;
    for (const Call& call : g_calls) {
        names.push_back(call.name);
    }
    return names;
}

// The defaults give a single-widget row: no field, and an empty range from 0 to 0. In a family
// last is exclusive, so first 1 and last 4 name the members 1, 2 and 3.
UIValue row(int kind, const char* name, void* data = nullptr, uint16_t first = 0, uint16_t last = 0,
            int16_t stride = 0) {
    UIValue value{kind, name, data};
    value.first = first;
    value.last = last;
    value.stride = stride;
    return value;
}

TEST_F(UIValueWalk, ACountBeyondTheRowsStopsAtTheEndRow) {
    UIValue table[] = {row(kUIInt, "a_spinbutton"), row(kUIBool, "b_checkbutton"), row(kUIEnd, nullptr),
                       row(kUIInt, "after_end")};
    // The count of 100 goes far beyond the four rows, so only the kUIEnd row keeps the walk inside
    // the array.
    EXPECT_TRUE(fillUIValues(nullptr, table, 100));
    EXPECT_EQ(calledNames(), (std::vector<std::string>{"a_spinbutton", "b_checkbutton"}));

    g_calls.clear();
    // Here the count is the tighter bound and ends the walk before the second row.
    EXPECT_TRUE(readUIValues(nullptr, table, 1));
    EXPECT_EQ(calledNames(), std::vector<std::string>{"a_spinbutton"});
}

TEST_F(UIValueWalk, AFamilyBindsItsMembersToTheFieldsAlongTheStride) {
    // The stride is in bytes. With 0 or -1 the members lie one double apart; with 24, three
    // doubles of 8 bytes, they bind to axes[0], axes[3] and axes[6], which the nine elements have
    // room for.
    double axes[9] = {};
    struct {
        int16_t stride;
        int step;  // doubles between consecutive members' fields
    } cases[] = {{0, 1}, {-1, 1}, {24, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stride);
        g_calls.clear();
        UIValue table[] = {row(kUIDouble, "axis%d_entry", axes, 1, 4, c.stride)};
        EXPECT_TRUE(readUIValues(nullptr, table, 1));
        ASSERT_EQ(calledNames(), (std::vector<std::string>{"axis1_entry", "axis2_entry", "axis3_entry"}));
        for (int i = 0; i < 3; ++i) {
            // The field is counted from the start of the range, not from the number in the name:
            // axis1_entry binds to axes[0].
            EXPECT_EQ(g_calls[i].data, &axes[i * c.step]);
        }
    }
}

TEST_F(UIValueWalk, EachKindStepsByItsOwnSize) {
    // The arrays stay uninitialised because the recorder keeps only addresses and never reads
    // through them.
    int ints[2];
    float floats[2];
    unsigned char bools[2];
    struct {
        int kind;
        void* data;
        void* second;
    } cases[] = {{kUIInt, ints, &ints[1]}, {kUIFloat, floats, &floats[1]}, {kUIBool, bools, &bools[1]}};
    for (const auto& c : cases) {
        g_calls.clear();
        UIValue table[] = {row(c.kind, "v%d", c.data, 0, 2)};
        EXPECT_TRUE(fillUIValues(nullptr, table, 1));
        ASSERT_EQ(g_calls.size(), 2u);
        EXPECT_EQ(g_calls[1].data, c.second) << c.kind;
    }
}

TEST_F(UIValueWalk, MembersWorkOnCopiesAndSingleRowsOnTheTable) {
    UIValue table[] = {row(kUIInt, "single"), row(kUIInt, "member%d", nullptr, 1, 3)};
    EXPECT_TRUE(fillUIValues(nullptr, table, 2));
    // The recorder's 7 lands in the single row itself. The family row keeps its 0 and its "%d",
    // because its members were handed over as copies, and so it can be walked again.
    EXPECT_EQ(table[0].int_value, 7);
    EXPECT_EQ(table[1].int_value, 0);
    EXPECT_STREQ(table[1].name, "member%d");
    EXPECT_EQ(g_calls[2].data, nullptr);  // a member of a row without a field has none either
}

// A family needs both a "%d" in its name and a last above first; without either, the row goes to
// the handler once under its raw name. A string family without a stride is passed over, yet the
// walk still returns true.
TEST_F(UIValueWalk, FamiliesThatNameNoMemberCallTheHandlerOnceOrNever) {
    char texts[3][8];
    struct {
        UIValue value;
        std::vector<std::string> called;
    } cases[] = {
        {row(kUIString, "text%d_entry", texts, 0, 3), {}},  // a string family needs its stride
        {row(kUIString, "text%d_entry", texts, 0, 3, 8), {"text0_entry", "text1_entry", "text2_entry"}},
        {row(kUIInt, "plain_entry", nullptr, 0, 3), {"plain_entry"}},  // no "%d": one widget
        {row(kUIInt, "empty%d_entry", nullptr, 3, 3), {"empty%d_entry"}},
    };
    for (auto& c : cases) {
        g_calls.clear();
        EXPECT_TRUE(fillUIValues(nullptr, &c.value, 1));
        EXPECT_EQ(calledNames(), c.called) << c.value.name;
    }
}

TEST_F(UIValueWalk, MemberNamesAreNeverFormats) {
    // In a printf-style call the %s and %n would use arguments that do not exist; here just the
    // "%d" gives way to the number. The range from 9 to 11 also takes the number from one digit to
    // two.
    UIValue table[] = {row(kUIInt, "%s_%n%d%x", nullptr, 9, 11)};
    EXPECT_TRUE(fillUIValues(nullptr, table, 1));
    EXPECT_EQ(calledNames(), (std::vector<std::string>{"%s_%n9%x", "%s_%n10%x"}));

    // A member's name is cut to 255 characters, so the 300 letters lose their tail and the number
    // with it, while the walk still succeeds.
    const std::string longName = std::string(300, 'w') + "%d";
    UIValue longRow[] = {row(kUIInt, longName.c_str(), nullptr, 1, 2)};
    EXPECT_TRUE(fillUIValues(nullptr, longRow, 1));
    EXPECT_EQ(g_calls.back().name, std::string(255, 'w'));
}

TEST_F(UIValueWalk, AFailingRowIsReportedAndTheWalkGoesOn) {
    int fields[3] = {};
    UIValue table[] = {row(kUIInt, "pen%d_spinbutton", fields, 0, 3), row(kUIInt, "last_spinbutton")};
    // The middle one of three members fails, so the walk has to go on both inside the family and
    // to the next row.
    g_failing_name = "pen1_spinbutton";
    testing::internal::CaptureStderr();
    EXPECT_FALSE(fillUIValues(nullptr, table, 2));
    EXPECT_FALSE(readUIValues(nullptr, table, 2));
    // The message gives the row's pattern, not the failing member's name, and comes once for each
    // walk.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error filling UI value 'pen%d_spinbutton'\nError reading UI value 'pen%d_spinbutton'\n");
    EXPECT_EQ(g_calls.size(), 8u);  // every member and the next row, both times
}

TEST_F(UIValueWalk, WithoutHandlerOrTableNothingIsWalked) {
    UIValue table[] = {row(kUIInt, "a_spinbutton")};
    // A count of 0 or below is an empty table and counts as success, while a null table is a
    // failure.
    EXPECT_TRUE(fillUIValues(nullptr, table, 0));
    EXPECT_TRUE(readUIValues(nullptr, table, -3));
    EXPECT_FALSE(fillUIValues(nullptr, nullptr, 1));
    setUIValueHandlers(nullptr, nullptr);
    EXPECT_FALSE(fillUIValues(nullptr, table, 1));
    // A missing handler is a failure even when there is no row to walk.
    EXPECT_FALSE(readUIValues(nullptr, table, 0));
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(UIValueWalk, FindUIValueGivesTheRowOfExactlyThatName) {
    UIValue table[] = {row(kUIInt, "speed"), row(kUIInt, "speed2"), row(kUIEnd, nullptr),
                       row(kUIInt, "hidden")};
    // "speed" stands first and is the beginning of "speed2", so a comparison of beginnings alone
    // would give row 0.
    EXPECT_EQ(findUIValue("speed2", table, 10), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(findUIValue("nope", table, 10), -1);
    EXPECT_EQ(findUIValue("hidden", table, 10), -1);  // beyond the end row
    EXPECT_EQ(findUIValue("speed2", table, 1), -1);
    // A null name gives -1 without a message, so the four misses print only three lines.
    EXPECT_EQ(findUIValue(nullptr, table, 10), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "UIValue 'nope' not found\nUIValue 'hidden' not found\nUIValue 'speed2' not found\n");
}

TEST_F(UIValueWalk, SetUILabelFillsOneWidgetOrEachMember) {
    // The range is passed with its end first: 4, 1 means the members 1 to 3.
    EXPECT_TRUE(setUILabel(nullptr, "units%d_label", "mm", 4, 1));
    EXPECT_EQ(calledNames(), (std::vector<std::string>{"units1_label", "units2_label", "units3_label"}));
    EXPECT_EQ(g_calls[2].text, "mm");

    g_calls.clear();
    EXPECT_TRUE(setUILabel(nullptr, "units%d_label", "mm", 1, 1));
    EXPECT_EQ(calledNames(), std::vector<std::string>{"units%d_label"});

    g_failing_name = "units2_label";
    testing::internal::CaptureStderr();
    EXPECT_FALSE(setUILabel(nullptr, "units%d_label", "mm", 3, 1));
    // Without a handler even a label that is not a family fails, with a message of its own.
    setUIValueHandlers(nullptr, nullptr);
    EXPECT_FALSE(setUILabel(nullptr, "title_label", "mm", 0, 0));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error setting UI label 'units%d_label'\nError setting UI label 'title_label'\n");
}

}  // namespace
