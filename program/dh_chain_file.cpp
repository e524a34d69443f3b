/*
 * Turns a kinematics file into a DhChain and a DhChain back into such a file. load opens the file
 * and hands it to parse, which sorts each line into tilt factors, comment or joint row; a
 * RowReader takes the six fields of a row and appends it only when all are read. The first bad
 * line ends the parse with false, and load then returns no chain. writeFile puts out the same
 * layout, taking joint letters and "$" marks from the rows and the calibration list.
 */
#include "program/dh_chain.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace {

// The index of a letter is its DhJoint value (B is 6, kJointB), so the order must match the enum.
constexpr char kJointLetters[] = "XYZCAHBRP";
constexpr size_t kMaxLineLength = 1022;
constexpr char kTiltPrefix[] = "#TC=[";
constexpr char kHeader[] = "#       a       alfa          d     theta     scale_var offset_var";

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

const char* skipBlanks(const char* p) {
    while (isBlank(*p)) {
        ++p;
    }
    return p;
}

// "#TC=[" then 21 numbers, each followed by a semicolon; blanks around both are allowed.
bool readTiltFactors(const char* p, double factors[DhChain::kTiltFactorCount]) {
    // strtod skips blanks itself and leaves end at p when it finds no number. Whatever follows the
    // last semicolon, such as the closing bracket, is not looked at.
    for (int i = 0; i < DhChain::kTiltFactorCount; ++i) {
        char* end = nullptr;
        factors[i] = std::strtod(p, &end);
        if (end == p) {
            return false;
        }
        p = skipBlanks(end);
        if (*p != ';') {
            return false;
        }
        p = skipBlanks(p + 1);
    }
    return true;
}

int jointOfLetter(char c) {
    // strchr also finds the terminating null, so the end of the text is kept out here; it would
    // count as index 9.
    const char* found = c ? std::strchr(kJointLetters, std::toupper(static_cast<unsigned char>(c))) : nullptr;
    return found ? int(found - kJointLetters) : kFixedRow;
}

struct RowReader {
    DhChain& chain;
    const std::string& name;
    int line_number;

    bool fail(const char* why) const {
        std::fprintf(stderr, "Error reading DH row %d (line %d) of '%s': %s\n", int(chain.rows.size()),
                     line_number, name.c_str(), why);
        return false;
    }

    void markCalibrationVar(int column) {
        if (int(chain.calibration_vars.size()) < DhChain::kMaxCalibrationVars) {
            // The row being read is not in the list yet, so the list's size is the index it will
            // get.
            chain.calibration_vars.push_back({int(chain.rows.size()), column});
        } else {
            std::fputs("Max number of calibration vars exceeded!", stderr);
        }
    }

    // One field starting at p (blanks skipped); p moves past it. A joint letter or "*n" makes the
    // cell variable; anything else reads as a number, text that is none as 0.
    bool readField(const char*& p, int column, DhRow& row) {
        p = skipBlanks(p);
        if (*p == '$') {
            markCalibrationVar(column);
            // writeCell puts blanks between the "$" and a joint letter, so they are skipped here
            // too.
            p = skipBlanks(p + 1);
        }
        if (*p == '\0') {
            return fail("fewer than six fields");
        }
        int joint = jointOfLetter(*p);
        if (*p == '*') {
            const long position = std::strtol(p + 1, nullptr, 10);
            // The digit test rules out a sign or a blank, so an accepted position is not negative.
            // "*3" is kJointC, "*9" is refused.
            if (!std::isdigit(static_cast<unsigned char>(p[1])) || position >= kJointCount) {
                return fail("no joint at that number");
            }
            joint = int(position);
        }
        if (joint != kFixedRow) {
            row.cell[column] = DhChain::kVariableMarker;
            row.joint = joint;
        } else {
            row.cell[column] = std::atof(p);
        }
        while (*p && !isBlank(*p)) {
            ++p;
        }
        return true;
    }

    bool readRow(const char* p) {
        DhRow row;
        for (int column = 0; column < kColumnCount; ++column) {
            if (!readField(p, column, row)) {
                return false;
            }
        }
        chain.rows.push_back(row);
        return true;
    }
};

// The cell as the file shows it: a calibration variable as "$%9.6f", a variable cell as its joint
// letter, right-aligned like the numbers.
void writeCell(std::FILE* out, const DhChain& chain, int row, int column) {
    const double value = chain.rows[row].cell[column];
    bool calibration = false;
    for (const DhCalibrationVar& var : chain.calibration_vars) {
        calibration = calibration || (var.row == row && var.column == column);
    }
    // readField stores the marker unchanged, so an exact comparison finds it; the joint test keeps
    // the letter index from being -1.
    if (value == DhChain::kVariableMarker && chain.rows[row].joint != kFixedRow) {
        std::fprintf(out, "%s      %c", calibration ? "$" : "", kJointLetters[chain.rows[row].joint]);
    } else {
        std::fprintf(out, calibration ? "$%9.6f" : "%9.6f", value);
    }
}

}  // namespace

// On false the chain may hold the rows read before the bad line; its earlier content is gone in
// any case.
bool DhChain::parse(std::istream& in, const std::string& name) {
    *this = DhChain();
    RowReader reader{*this, name, 0};
    std::string line;
    while (std::getline(in, line)) {
        ++reader.line_number;
        // load opens the file in binary mode, so a line ending in CR LF still has its CR.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.size() > kMaxLineLength) {
            return reader.fail("line too long");
        }
        // This test must come before the comment test below, which would skip the line because it
        // also starts with "#".
        if (line.compare(0, std::strlen(kTiltPrefix), kTiltPrefix) == 0) {
            if (!readTiltFactors(line.c_str() + std::strlen(kTiltPrefix), tilt_factors)) {
                std::fputs("Error reading DH TiltComp factors\n", stderr);
                return false;
            }
            has_tilt_factors = true;
            continue;
        }
        const char* p = skipBlanks(line.c_str());
        if (*p == '\0' || *p == '#') {
            continue;
        }
        if (!reader.readRow(p)) {
            return false;
        }
    }
    return !rows.empty();
}

std::unique_ptr<DhChain> DhChain::load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return nullptr;
    }
    auto chain = std::make_unique<DhChain>();
    if (!chain->parse(in, path)) {
        return nullptr;
    }
    return chain;
}

bool DhChain::writeFile(const std::string& path) const {
    std::FILE* out = std::fopen(path.c_str(), "w");
    if (!out) {
        std::fprintf(stderr, "Failed to open '%s'\n", path.c_str());
        return false;
    }
    if (has_tilt_factors) {
        std::fputs(kTiltPrefix, out);
        for (double factor : tilt_factors) {
            std::fprintf(out, "%lg; ", factor);
        }
        std::fputs("]\n", out);
    }
    std::fprintf(out, "%s\n", kHeader);
    for (int row = 0; row < int(rows.size()); ++row) {
        for (int column = 0; column < kColumnCount; ++column) {
            std::fputs(column ? "  " : "", out);
            writeCell(out, *this, row, column);
        }
        std::fputs("\n", out);
    }
    return std::fclose(out) == 0;
}
