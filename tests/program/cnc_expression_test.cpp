/*
 * Text is handed straight to the expression evaluator of one empty nested program, and the tests
 * check whether it succeeds, the value it gives and, for ATAN, where it stops. Most tests walk a
 * table of texts with their expected results through the fixture's evaluate(). Variables #3 and #5
 * are filled beforehand for the indirect reads, and a controller is installed through the global
 * g_controller only where registers and flags are read. The last tests try values outside the int
 * range and lines of the greatest length.
 */
#include "tests/program/cnc_testing.h"
#include "tests/support/program/recording_controller.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <vector>

namespace {

class CncExpression : public CncProgramTest {
  protected:
    // The member initializers have run by now, so record exists. With #3 = 5 and #5 = 7, ##3 reads
    // #3 first and then #5, giving 7.
    CncExpression() {
        record->vars[3] = 5;
        record->vars[5] = 7;
    }
    // A test may point the global at a controller on its own stack, which must not stay visible to
    // later tests.
    ~CncExpression() override { g_controller = nullptr; }

    // Evaluates an operand at the start of text, or after an address letter when the text starts
    // with one; the cursor is left where the evaluation left it.
    bool evaluate(const std::string& text, double* value, std::string* rest = nullptr) {
        // The evaluator moves a non-const char pointer through text that ends in a zero, so it
        // gets a writable copy.
        line.assign(text.begin(), text.end());
        line.push_back('\0');
        char* cursor = line.data();
        // A letter followed by another letter begins a function or constant name: SIN30 goes to
        // the evaluator whole, while the X of X-1.5 is taken off first.
        if (!text.empty() && isalpha(static_cast<unsigned char>(text[0])) &&
            !isalpha(static_cast<unsigned char>(text[1]))) {
            record->nextToken(&cursor);
        }
        const bool ok = record->evaluateExpression(&cursor, value);
        // The remainder is copied on failure too, and before the next call overwrites the buffer.
        if (rest) {
            *rest = cursor;
        }
        return ok;
    }

    std::vector<char> line;
    std::unique_ptr<CncProgram> record = program("", nullptr, true);
};

// The value matters only where ok is true.
struct Case {
    const char* text;
    bool ok;
    double value;
};

// The arithmetic rows were checked once with python3: (2**3)**2 is 64, math.fmod(-7, 3) is -1.0,
// atan2(1, 1) is 45 degrees, floor(-2.5), ceil(-2.5) and ceil(-3.0) are -3, -2 and -3.
const Case kCases[] = {
    {"X-1.5", true, -1.5},
    {"X - 1.5", true, -1.5},
    {"X2+3", true, 2},
    {"X[2+3]", true, 5},
    {"X+4", true, 4},
    {"[1+2*3]", true, 7},
    {"[2*3+1]", true, 7},
    {"[2^3^2]", true, 64},
    {"[2**3]", true, 8},
    {"[-2^2]", true, 4},
    {"[10-4-3]", true, 3},
    {"[7 MOD 3]", true, 1},
    {"[-7 MOD 3]", true, -1},
    {"[7.9 mod 2]", true, 1},
    {"[1/0]", false, 0},
    {"[1/4]", true, 0.25},
    {"[5 MOD 0]", false, 0},
    {"#10001", false, 0},
    {"#-1", false, 0},
    {"#10000", true, 0},
    {"##3", true, 7},
    {"#[1+2]", true, 5},
    {"[1+]", true, 1},
    {"[1 2]", false, 0},
    {"[1 FOO 2]", false, 0},
    {"[1<2]", true, 1},
    {"[2<>2]", true, 0},
    {"[2==2]", true, 1},
    {"[2=3]", true, 0},
    {"[3>=3]", true, 1},
    {"[3<=2]", true, 0},
    {"[3>2]", true, 1},
    {"[0 OR 3]", true, 1},
    {"[1 XOR 1]", true, 0},
    {"[1 AND 2]", true, 1},
    {"[1 AND 0]", true, 0},
    {"[1+1 == 2 AND 3 > 2]", true, 1},
    {"ATAN 1/1", true, 45},
    {"ATAN[1]/[0]", true, 90},
    {"ATAN1", true, 45},
    {"SQRT-4", true, 0},
    {"SQRT 16", true, 4},
    {"FIX-2.5", true, -3},
    {"FUP-2.5", true, -2},
    {"ROUND-2.5", true, -3},
    {"ROUND2.5", true, 3},
    {"ABS-3", true, 3},
    {"SIN30", true, 0.5},
    {"COS[60]", true, 0.5},
    {"TAN45", true, 1},
    {"ASIN 2", true, 90},
    {"ACOS-2", true, 180},
    {"LN1", true, 0},
    {"EXP0", true, 1},
    {"NOT 0", true, 1},
    {"NOT 3", true, 0},
    {"TRUE", true, 1},
    {"FALSE", true, 0},
    {"PI", true, 3.141592653589793},
    {"INF", true, DBL_MAX},
    {"1.2.3", true, 1.2},
    {"FOO 1", false, 0},
    {")", false, 0},
    {"=", false, 0},
    {"", false, 0},
    {"[1+[2", true, 1},  // the inner bracket fails, so the outer ends at what it reached
};

// The table fixes some rules that differ from common usage: powers group from the left, so [2^3^2]
// is 64, and a sign binds before a power, so [-2^2] is 4. Outside brackets an operand ends before
// the operator, so X2+3 gives 2. MOD cuts its operands to integers first: 7.9 mod 2 is 7 mod 2 =
// 1.
TEST_F(CncExpression, OperandsAndBrackets) {
    for (const Case& c : kCases) {
        // A start value that no row expects shows up a success that wrote nothing.
        double value = -12345;
        EXPECT_EQ(evaluate(c.text, &value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_NEAR(value, c.value, 1e-12) << c.text;
        }
    }
}

// Looking for a slash must not consume what follows, be it the space before the next address word
// or the closing bracket. Without a divisor the result equals that of 1/1.
TEST_F(CncExpression, AtanWithoutSlashLeavesTheNextToken) {
    double value;
    std::string rest;
    ASSERT_TRUE(evaluate("ATAN1 X5", &value, &rest));
    EXPECT_EQ(rest, " X5");
    ASSERT_TRUE(evaluate("[ATAN1]", &value));
    EXPECT_DOUBLE_EQ(value, 45);
}

// A comparison with NaN still succeeds: == and < give 0, <> gives 1, and AND takes NaN as true.
// Dividing by NaN is not refused as dividing by zero is; the quotient is NaN and compares unequal.
TEST_F(CncExpression, ComparisonsWithNaN) {
    // [INF*10] overflows to infinity; infinity less infinity is NaN.
    const Case cases[] = {
        {"[[INF*10-INF*10] == 0]", true, 0},     {"[[INF*10-INF*10] < 1]", true, 0},
        {"[[INF*10-INF*10] <> 0]", true, 1},     {"[[INF*10-INF*10] AND 1]", true, 1},
        {"[1 / [INF*10-INF*10] == 0]", true, 0},
    };
    for (const Case& c : cases) {
        double value = -1;
        EXPECT_EQ(evaluate(c.text, &value), c.ok) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST_F(CncExpression, ControllerVariablesAreReadWhileTheLineIsRead) {
    double value;
    EXPECT_TRUE(evaluate("NVAR 2", &value));  // no controller
    EXPECT_EQ(value, 0);
    testsupport::RecordingController controller;
    g_controller = &controller;
    controller.plcFlags[3] = true;
    // Register 15 is read, while 16 and -1 give 0 without failing, as does a NaN index. Only a
    // missing index fails.
    controller.numericRegisters[2] = 12.5;
    controller.numericRegisters[15] = -4;
    const Case cases[] = {
        {"LVAR3", true, 1},   {"LVAR[1+2]", true, 1}, {"LVAR 4", true, 0}, {"NVAR 2", true, 12.5},
        {"NVAR15", true, -4}, {"NVAR 16", true, 0},   {"NVAR-1", true, 0}, {"LVAR[INF*10-INF*10]", true, 0},
        {"NVAR", false, 0},
    };
    for (const Case& c : cases) {
        // Reset for each row, so that an expected 0 must really have been written.
        value = -1;
        EXPECT_EQ(evaluate(c.text, &value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

// Variable numbers and MOD operands that are infinite, NaN or outside the int range must fail
// before they are converted, since such a conversion is undefined in C++.
TEST_F(CncExpression, HostileInputFailsCleanly) {
    const char* failing[] = {
        "#INF",
        "#[INF*10]",
        "#[INF*10-INF*10]",
        "[INF MOD 2]",
        "[[INF*10-INF*10] MOD 2]",
        "[5 MOD INF]",
        "[5 MOD [INF*10-INF*10]]",
        "[-2147483649 MOD 2]",
        "#10000.5",
    };
    for (const char* text : failing) {
        double value;
        EXPECT_FALSE(evaluate(text, &value)) << text;
    }
    double value;
    // Both operands fit an int, but the quotient does not, so a plain integer remainder would be
    // undefined here; the expected result is 0.
    EXPECT_TRUE(evaluate("[-2147483648 MOD -1]", &value));
    EXPECT_EQ(value, 0);

    // Integer address words cut their values the same way.
    int cut = 99;
    // A refused value leaves the target as it was, hence the 99 after each call. The last two lie
    // one beyond either end of the int range.
    for (double bad : {DBL_MAX, HUGE_VAL, -HUGE_VAL, double(NAN), 2147483648.0, -2147483649.0}) {
        EXPECT_FALSE(cutToInt(bad, &cut)) << bad;
        EXPECT_EQ(cut, 99);
    }
    // Cutting goes toward zero, and the range applies to the cut value: 2147483647.5 still fits
    // because its fraction is dropped.
    ASSERT_TRUE(cutToInt(-2.7, &cut));
    EXPECT_EQ(cut, -2);
    ASSERT_TRUE(cutToInt(2147483647.5, &cut));
    EXPECT_EQ(cut, INT_MAX);
}

TEST_F(CncExpression, LinesOfTheLongestLengthEndWithoutCrashOrHang) {
    // One character less than the line size leaves room for the terminating zero.
    const int n = CncProgram::kLineSize - 1;
    double value;
    EXPECT_FALSE(evaluate(std::string(size_t(n), '['), &value));
    EXPECT_FALSE(evaluate(std::string(size_t(n), '-'), &value));
    EXPECT_FALSE(evaluate(std::string(size_t(n), '#'), &value));
    EXPECT_FALSE(evaluate(std::string(size_t(n), '('), &value));
    std::string sum = "[1";
    // The margin keeps the closing bracket within the length.
    while (sum.size() + 3 < size_t(n)) {
        sum += "+1";
    }
    sum += "]";
    ASSERT_TRUE(evaluate(sum, &value));
    // Every 1 has one character before it and the closing bracket is left over: [1+1] has 5
    // characters and (5 - 1) / 2 = 2 ones.
    EXPECT_EQ(value, double(sum.size() - 1) / 2);
    std::string nested;
    while (nested.size() + 3 < size_t(n)) {
        nested += "[1+";
    }
    // The result is left unchecked; what counts is that this deep nesting returns.
    evaluate(nested, &value);  // the levels end in turn at what they could not read
}

}  // namespace
