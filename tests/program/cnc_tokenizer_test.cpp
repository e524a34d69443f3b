/*
 * Reads single lines with CncProgram::nextToken and checks the tokens as well as what comments
 * leave behind in the record: messages, measuring points, the session id and the material name.
 * The fixture's tokens() drives a cursor through a line until no token comes, and many tests call
 * it just for those side effects. Results pile up in the one record of a test, so tests clear its
 * lists between steps. A set repeat_target makes the record skip towards a block, which silences
 * some comments but not others.
 */
#include "program/machine_actions.h"
#include "tests/program/cnc_testing.h"

#include <vector>

namespace {

class CncTokenizer : public CncProgramTest {
  protected:
    // The tokens of a line: numbers as "#value", words and symbols as their text.
    std::vector<std::string> tokens(const std::string& line) {
        // nextToken moves a char pointer through writable, zero-terminated text, so the line is
        // copied and given its terminator.
        std::vector<char> text(line.begin(), line.end());
        text.push_back('\0');
        char* cursor = text.data();
        std::vector<std::string> result;
        while (const CncToken* t = record->nextToken(&cursor)) {
            result.push_back(t->kind == CncToken::kNumber ? "#" + number(t->number) : t->text);
        }
        return result;
    }

    // %g drops trailing zeros, so 10.0 reads "10" and .5 reads "0.5".
    static std::string number(double v) {
        char text[32];
        snprintf(text, sizeof text, "%g", v);
        return text;
    }

    // A message comment yields no token but appends a messageAction to the record; this collects
    // their texts in order.
    std::vector<std::string> messages() const {
        std::vector<std::string> texts;
        for (const auto& action : record->actions) {
            if (const auto* message = dynamic_cast<const messageAction*>(action.get())) {
                texts.push_back(message->msg);
            }
        }
        return texts;
    }

    std::unique_ptr<CncProgram> record = program("", nullptr, true);
};

using Tokens = std::vector<std::string>;

// Reading ends for good at "%", "@" or a line break. A sign is a token of its own. A second
// decimal point ends the number and its digits are lost: 1.2.3 gives 1.2. Comments do not nest:
// the first ")" closes one and is itself returned, so in "(a (b) c)" the c is read as a word.
TEST_F(CncTokenizer, CutsLinesIntoNumbersWordsAndSymbols) {
    struct Case {
        const char* line;
        Tokens expected;
    };
    const Case cases[] = {
        {"G1 X10 ; Z5", {"G", "#1", "X", "#10", ";", "Z", "#5"}},
        {"g01x-1.5", {"G", "#1", "X", "-", "#1.5"}},
        {"G1 X5 % Y7", {"G", "#1", "X", "#5"}},
        {"G1 @ Y7", {"G", "#1"}},
        {"X1\nY2", {"X", "#1"}},
        {"** <> <= == >= <==", {"**", "<>", "<=", "==", ">=", "<=="}},
        {"*+[]#", {"*", "+", "[", "]", "#"}},
        {"1.2.3 .5", {"#1.2", "#0.5"}},
        {"X\t\x01Y", {"X", "Y"}},
        {"", {}},
        {"(a (b) c) X1", {")", "C", ")", "X", "#1"}},
        {"X(comment)10", {"X", ")", "#10"}},
        {"G1 (open comment X5", {"G", "#1"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tokens(c.line), c.expected) << c.line;
    }
    // Both a missing cursor and a cursor on no text count as the end of the line.
    EXPECT_EQ(record->nextToken(nullptr), nullptr);
    char* none = nullptr;
    EXPECT_EQ(record->nextToken(&none), nullptr);
}

// The last 10 of the 40 letters are dropped, not returned as a second word, and the number after
// them is still found.
TEST_F(CncTokenizer, LongWordsKeepThirtyLetters) {
    const std::string word(40, 'w');
    EXPECT_EQ(tokens(word + " 5"), (Tokens{std::string(30, 'W'), "#5"}));
}

// MSG must follow the bracket directly, in either case. The text starts right after it, blank
// included, and runs to the ")" or, in an open comment, to the end of the line with its line
// break.
TEST_F(CncTokenizer, MessagesFromMsgComments) {
    struct Case {
        const char* line;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"(MSG hello)", {" hello"}},
        {"(msg,x)", {",x"}},
        {"(MS)", {}},
        {"(MSG)", {""}},
        {"( MSG hi)", {}},
        {"G0 (MSG a) X1 (MSG b)", {" a", " b"}},
        {"(MSG open\n", {" open\n"}},
    };
    for (const Case& c : cases) {
        record->actions.clear();
        tokens(c.line);
        EXPECT_EQ(messages(), c.expected) << c.line;
    }
    // An ATAN looking for its "/" leaves a comment to be read once.
    record->actions.clear();
    char line[] = "ATAN1 (MSG x)";
    char* cursor = line;
    double value;
    ASSERT_TRUE(record->evaluateExpression(&cursor, &value));
    // Reads the rest of the line; if the comment were taken a second time here, the list would
    // hold " x" twice.
    while (record->nextToken(&cursor)) {
    }
    EXPECT_EQ(messages(), std::vector<std::string>{" x"});

    record->actions.clear();
    record->repeat_target = 10;  // skipping towards a block: no messages
    tokens("(MSG skipped)");
    EXPECT_TRUE(messages().empty());
}

TEST_F(CncTokenizer, MeasuringPointsUpToTheLimit) {
    tokens("( MEASUREPOINT X10 Y-20.5)");
    tokens("(MEASUREPOINT   X1Y2)");
    tokens("(MEASUREPOINT X3)");  // no Y: not a point
    ASSERT_EQ(record->measure_points.size(), 2u);
    EXPECT_EQ(record->measure_points[0].y, -20.5);
    EXPECT_EQ(record->measure_points[1].x, 1);
    for (int i = 0; i < 200; ++i) {
        tokens("(MEASUREPOINT X" + std::to_string(i) + " Y0)");
    }
    EXPECT_EQ(record->measure_points.size(), size_t(CncProgram::kMaxMeasurePoints));
    // The two points from above and X0 to X125 fill the 128 places; later points are dropped and
    // replace nothing.
    EXPECT_EQ(record->measure_points.back().x, 125);
    // Emptied first, so that the point below is refused for the skipping and not for a full list.
    record->measure_points.clear();
    record->repeat_target = 3;
    tokens("(MEASUREPOINT X1 Y1)");
    EXPECT_TRUE(record->measure_points.empty());
}

TEST_F(CncTokenizer, SessionAndMaterialDirectives) {
    record->repeat_target = 3;  // read also while skipping
    tokens("($SessionId: 4711)");
    EXPECT_EQ(record->session_id, 4711);
    tokens("( $MaterialTypeName: \"Steel 2mm\" )");
    EXPECT_STREQ(record->material_name, "Steel 2mm");
    // The name is cut to 255 characters.
    tokens("($MaterialTypeName: \"" + std::string(300, 'm') + "\")");
    EXPECT_EQ(std::string(record->material_name), std::string(255, 'm'));
    // The first ")" ends the comment even inside quotes, so the name stops there.
    tokens("($MaterialTypeName: \"Cut) here\")");
    EXPECT_STREQ(record->material_name, "Cut");
}

// The reads are interleaved to show that a token of one record survives reading in another;
// storage shared between records would turn x into "A".
TEST_F(CncTokenizer, TwoRecordsReadAtOnceKeepTheirOwnTokens) {
    const auto other = program("", nullptr, true);
    char first[] = "X1 Y2";
    char second[] = "A7 B8";
    char* a = first;
    char* b = second;
    const CncToken* x = record->nextToken(&a);
    const CncToken* seven = other->nextToken(&b);
    ASSERT_TRUE(x && seven);
    EXPECT_NE(x, seven);
    EXPECT_STREQ(x->text, "X");
    EXPECT_STREQ(seven->text, "A");
    double one, eight;
    ASSERT_TRUE(record->evaluateExpression(&a, &one));
    // Passes over the 7 and the B, so that the expression starts at the 8.
    other->nextToken(&b);
    other->nextToken(&b);
    ASSERT_TRUE(other->evaluateExpression(&b, &eight));
    EXPECT_EQ(one, 1);
    EXPECT_EQ(eight, 8);
}

}  // namespace
