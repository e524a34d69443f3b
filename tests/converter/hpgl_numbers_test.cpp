// The HPGL number reader against the C library's scanf, which defines what the reader must give.
#include "converter/hpgl_numbers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>

namespace {

// The starting values are the same for both scanners. A used of -1 means that the scan never
// reached the point where the length is stored.
struct Scan {
    bool ok = false;
    double numbers[3] = {0, 0, 0};
    int used = -1;
};

// The return value counts only the stored numbers, not %n or the skipped %*c, so it must equal
// count. %*c takes any one character: "10-20-30" gives 10, 20, 30, while in "10 ,20,30" it takes
// the space and the second number fails at the comma.
Scan byLibrary(const std::string& text, int count) {
    Scan scan;
    double* n = scan.numbers;
    const char* t = text.c_str();
    switch (count) {
        case 1:
            scan.ok = sscanf(t, "%lf%n", &n[0], &scan.used) == 1;
            break;
        case 2:
            scan.ok = sscanf(t, "%lf%*c%lf%n", &n[0], &n[1], &scan.used) == 2;
            break;
        default:
            scan.ok = sscanf(t, "%lf%*c%lf%*c%lf%n", &n[0], &n[1], &n[2], &scan.used) == 3;
    }
    return scan;
}

Scan byReader(const std::string& text, int count) {
    Scan scan;
    scan.ok = hpglScanNumbers(text.c_str(), count, scan.numbers, &scan.used);
    return scan;
}

// Same success and, when successful, the same bits of every number and the same characters used.
void expectSame(const std::string& text) {
    // One text can succeed for a small count and fail for a larger one: "10" gives one number but
    // not two.
    for (int count = 1; count <= 3; ++count) {
        const Scan want = byLibrary(text, count);
        const Scan got = byReader(text, count);
        // A failed assertion leaves only this function, so the callers' loops go on to their next
        // text.
        ASSERT_EQ(got.ok, want.ok) << "'" << text << "' count " << count;
        if (want.ok) {
            // Bytes are compared because == would take -0 for 0 and would find a NaN unequal to
            // itself. Only the first count numbers take part.
            ASSERT_EQ(memcmp(got.numbers, want.numbers, sizeof(double) * count), 0)
                << "'" << text << "' count " << count;
            ASSERT_EQ(got.used, want.used) << "'" << text << "' count " << count;
        }
    }
}

TEST(HpglNumbers, ReadLikeScanfOnTrickyTexts) {
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so rounding is tested. "\xb0"
    // stands apart from "5,5,5" because a hex escape would take the following 5 as another digit.
    const char* const texts[] = {
        "10,20,30",
        "-10,+20,-0",
        " 1\t2 3",
        "10-20-30",
        "1.5,2.,.25",
        "-.5,-.5,.",
        "1e3,2E-2,5",
        "1e,5,6",
        "1e+,5,6",
        "0x1A,0X.8p1,3",
        "inf,nan,-infinity",
        "nan(1),2,3",
        "12345678901234567890,1,2",
        "9007199254740993,1,2",
        "0.1,0.2,0.3",
        "1e400,1e-400,4",
        "+-5,1,2",
        "--5,1,2",
        "5..5,1,2",
        "10 ,20,30",
        "10,,20",
        "10",
        "",
        ",",
        "1;2;3",
        "00012,007,0.000",
        "1\v2\f3",
        "123456789012345678901234",
        "3.14159265358979323846264338327950288,1,1",
        "1,2\xe9",
        "\xb0"
        "5,5,5",
    };
    for (const char* text : texts) {
        expectSame(text);
    }
}

TEST(HpglNumbers, ReadLikeScanfOnRandomTexts) {
    // Repeated characters are drawn more often: 0 and 1 each appear four times, the other digits
    // once.
    const std::string alphabet = "0123456789000111...++--eE,, \txXinfa;";
    // The fixed seed gives the same engine sequence on every run, so a failing text comes up
    // again.
    std::mt19937 engine(3);
    std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<int> length(0, 16);
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        for (int n = length(engine); n > 0; --n) {
            text += alphabet[pick(engine)];
        }
        expectSame(text);
    }
}

}  // namespace
