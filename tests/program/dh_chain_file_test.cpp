/*
 * Checks how kinematics text becomes a DhChain, how malformed text is refused with null and a
 * message on stderr, and that chains survive copying and writing. Nearly all input goes through
 * chainFromText, which stores the text in a temporary file and calls DhChain::load, so the file
 * reader itself runs. The round trip goes from text to chain, by writeFile to a file, and by load
 * back to a second chain that must match the first.
 */
#include "program/dh_chain.h"

#include "tests/program/dh_testing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace {

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

// Factor i holds the value i + 1, so a shifted factor shows up in the comparisons below. The
// semicolon after the last number is required; the same line without it is refused in the next
// test.
const std::string kTwentyOneFactors = "#TC=[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19;20;21;]\n";

TEST(DhChain, FilesThatGiveNoChain) {
    struct Case {
        const char* name;
        std::string text;
        const char* message;  // what stderr must contain
    };
    const Case cases[] = {
        {"empty file", "", ""},
        {"comments and factors only", "# head\n   # indented\n\n" + kTwentyOneFactors, ""},
        {"20 factors", "#TC=[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19;20;]\n0 0 0 0 1 0\n",
         "Error reading DH TiltComp factors\n"},
        {"a factor without its semicolon",
         "#TC=[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19;20;21]\n0 0 0 0 1 0\n",
         "Error reading DH TiltComp factors\n"},
        {"short row", "0 0 0 0 1 0\n0 0 Z 0 1\n", "Error reading DH row 1 (line 2) of '"},
        {"calibration mark as the sixth field", "0 0 0 0 1 $\n", "Error reading DH row 0 (line 1)"},
        {"joint number above 8", "0 0 *9 0 1 0\n", "Error reading DH row 0"},
        {"negative joint number", "0 0 *-1 0 1 0\n", "Error reading DH row 0"},
        {"star without a number", "0 0 * 0 1 0\n", "Error reading DH row 0"},
        {"5,000-character line", "0 0 0 0 1 0\n" + std::string(5000, '7') + "\n", "line too long"},
        {"5,000-character comment", "# " + std::string(5000, 'c') + "\n0 0 0 0 1 0\n", "line too long"},
        {"binary",
         std::string("\x7f"
                     "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0>\0\x01\0\0\0",
                     24),
         "Error reading DH row 0"},
    };
    for (const Case& c : cases) {
        CaptureStderr();
        EXPECT_EQ(chainFromText(c.text), nullptr) << c.name;
        EXPECT_NE(GetCapturedStderr().find(c.message), std::string::npos) << c.name;
    }
    EXPECT_EQ(DhChain::load("/nonexistent/head.dh"), nullptr);
    testsupport::TempDir dir;
    EXPECT_EQ(DhChain::load(dir.path()), nullptr) << "a folder";
}

TEST(DhChain, FieldsOfARow) {
    const auto chain = chainFromText(
        "  #TC=[1;2;3] an indented line is a comment\n"
        "1.5 -90 x 45 2 0.25\n"
        "0 0 *2 0 1 0\n"
        "0 0 Z 0 1 0\n"
        "0 0 0 c 1 0\n"
        "0 0 0 *3 1 0\n"
        "foo 7e1 12.5mm -0 1 0\r\n"
        "0\t0  0 0 1 0 extra fields are ignored\n");
    ASSERT_NE(chain, nullptr);
    // The indented #TC= line was skipped as a comment; taken as factors, its three numbers would
    // be too few and load would return null.
    EXPECT_FALSE(chain->has_tilt_factors);
    ASSERT_EQ(chain->rows.size(), 7u);
    const DhRow& first = chain->rows[0];
    EXPECT_EQ(first.joint, kJointX);
    EXPECT_EQ(first.cell[kColumnD], DhChain::kVariableMarker);
    const double expected[kColumnCount] = {1.5, -90, DhChain::kVariableMarker, 45, 2, 0.25};
    for (int column = 0; column < kColumnCount; ++column) {
        EXPECT_EQ(first.cell[column], expected[column]) << "column " << column;
    }
    EXPECT_EQ(chain->rows[1].joint, kJointZ) << "*2 is Z";
    EXPECT_EQ(chain->rows[2].joint, kJointZ);
    EXPECT_EQ(chain->rows[3].joint, kJointC) << "lower case";
    EXPECT_EQ(chain->rows[4].joint, kJointC) << "*3 is C";
    EXPECT_EQ(chain->rows[4].cell[kColumnTheta], DhChain::kVariableMarker);
    // rows[5] is the line starting with foo. A cell takes the number at its front: 7e1 gives 70,
    // 12.5mm gives 12.5, and foo, which has none, gives 0 without failing the row.
    const DhRow& text = chain->rows[5];
    EXPECT_EQ(text.joint, kFixedRow);
    EXPECT_EQ(text.cell[kColumnA], 0) << "text that is no number";
    EXPECT_EQ(text.cell[kColumnAlfa], 70);
    EXPECT_EQ(text.cell[kColumnD], 12.5) << "the number before the text";
}

TEST(DhChain, TwentyRowsAndFortyCalibrationMarks) {
    std::string text = kTwentyOneFactors;
    for (int row = 0; row < 20; ++row) {
        // Row 3 reads "$3 $ 1 2 3 4 5". A mark may touch its number or stand apart, and a lone
        // mark takes up no column, so a is 3, alfa is 1 and the offset is 5. Twenty such rows make
        // 40 marks, the most the chain records.
        text += "$" + std::to_string(row) + " $ 1 2 3 4 5\n";  // two marks a row, plus one more below
    }
    text += "$ 41 0 0 0 1 0\n";
    CaptureStderr();
    const auto chain = chainFromText(text);
    // Equality rather than a search: the warning is printed once, with no line end, and nothing
    // else is printed.
    EXPECT_EQ(GetCapturedStderr(), "Max number of calibration vars exceeded!");
    ASSERT_NE(chain, nullptr);
    ASSERT_EQ(chain->rows.size(), 21u);
    for (int row = 0; row < 20; ++row) {
        EXPECT_EQ(chain->rows[row].cell[kColumnA], row);
        EXPECT_EQ(chain->rows[row].cell[kColumnOffset], 5);
    }
    EXPECT_EQ(chain->rows[20].cell[kColumnA], 41) << "the 41st mark still reads its cell";
    ASSERT_EQ(chain->calibration_vars.size(), 40u);
    EXPECT_EQ(chain->calibration_vars[39].row, 19);
    EXPECT_EQ(chain->calibration_vars[39].column, kColumnAlfa);
    EXPECT_TRUE(chain->has_tilt_factors);
    EXPECT_EQ(chain->tilt_factors[20], 21);
}

TEST(DhChain, CopiesAreDeep) {
    auto source = chainFromText(kTwentyOneFactors + "$1 2 Z 4 5 6\n7 8 9 A 1 0\n");
    ASSERT_NE(source, nullptr);
    source->r_value = 3;
    const DhChain copy(*source);
    DhChain assigned;
    // The list in the loop needs a single pointer type, and &assigned would be a DhChain* beside a
    // const DhChain*.
    const DhChain& assignedRef = assigned;
    assigned.assign(*source);
    // The source is destroyed before the checks, so the copies must own their rows, marks and
    // factors.
    source.reset();
    for (const DhChain* chain : {&copy, &assignedRef}) {
        ASSERT_EQ(chain->rows.size(), 2u);
        EXPECT_EQ(chain->rows[1].cell[kColumnA], 7);
        EXPECT_EQ(chain->rows[1].joint, kJointA);
        EXPECT_EQ(chain->calibration_vars.size(), 1u);
        EXPECT_EQ(chain->tilt_factors[5], 6);
        EXPECT_EQ(chain->r_value, 3);
    }
}

TEST(DhChain, WrittenFileLoadsAsTheSameChain) {
    // These cell values fit in the six decimals that writeFile prints, 1.25 as 1.250000, so the
    // exact comparisons below hold; a value such as 1/3 would come back changed.
    const auto chain =
        chainFromText(kTwentyOneFactors + "$1.25 -90 x 0 1 $-0.5\n0 90 0 $B 1 0\n10 0 H 0 -1 3\n");
    ASSERT_NE(chain, nullptr);
    testsupport::TempDir dir;
    ASSERT_TRUE(chain->writeFile(dir.file("out.dh")));
    const std::string written = testsupport::readFile(dir.file("out.dh"));
    EXPECT_EQ(written.substr(0, 40), "#TC=[1; 2; 3; 4; 5; 6; 7; 8; 9; 10; 11; ");
    // The column titles start with # and are skipped on loading. The joint is written in upper
    // case although the text had x.
    EXPECT_NE(written.find("]\n#       a       alfa          d     theta     scale_var offset_var\n"
                           "$ 1.250000  -90.000000        X   0.000000   1.000000  $-0.500000\n"),
              std::string::npos)
        << written;
    const auto again = DhChain::load(dir.file("out.dh"));
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(again->rows.size(), chain->rows.size());
    for (size_t row = 0; row < chain->rows.size(); ++row) {
        EXPECT_EQ(again->rows[row].joint, chain->rows[row].joint);
        for (int column = 0; column < kColumnCount; ++column) {
            EXPECT_EQ(again->rows[row].cell[column], chain->rows[row].cell[column]) << row << "/" << column;
        }
    }
    ASSERT_EQ(again->calibration_vars.size(), chain->calibration_vars.size());
    for (size_t i = 0; i < chain->calibration_vars.size(); ++i) {
        EXPECT_EQ(again->calibration_vars[i].row, chain->calibration_vars[i].row);
        EXPECT_EQ(again->calibration_vars[i].column, chain->calibration_vars[i].column);
    }
    for (int i = 0; i < DhChain::kTiltFactorCount; ++i) {
        EXPECT_EQ(again->tilt_factors[i], chain->tilt_factors[i]);
    }

    CaptureStderr();
    EXPECT_FALSE(chain->writeFile(dir.file("missing/out.dh")));
    EXPECT_EQ(GetCapturedStderr(), "Failed to open '" + dir.file("missing/out.dh") + "'\n");
}

}  // namespace
