#include "jobs/job_content.h"

#include <cctype>

namespace {

constexpr char kEscape = 27;

struct PairRule {
    char first;
    char second;
    JobContent content;
};

// A plotter file may begin with any of its instructions or the escape sequence; a program with "%", a
// line number or a motion word; the cut job with its XML declaration; the DXF file with a section or
// a header variable.
constexpr PairRule kPairRules[] = {
    {'P', 'U', JobContent::kHpgl},     {'P', 'D', JobContent::kHpgl},   {'S', 'P', JobContent::kHpgl},
    {'I', 'N', JobContent::kHpgl},     {'A', 'A', JobContent::kHpgl},   {'A', 'R', JobContent::kHpgl},
    {kEscape, '%', JobContent::kHpgl}, {' ', '%', JobContent::kGcode},  {'\n', '%', JobContent::kGcode},
    {'G', '0', JobContent::kGcode},    {'G', '1', JobContent::kGcode},  {'G', '2', JobContent::kGcode},
    {'G', '3', JobContent::kGcode},    {'N', '1', JobContent::kGcode},  {'G', '4', JobContent::kGcode},
    {'<', 'X', JobContent::kCutJob},   {'X', 'M', JobContent::kCutJob}, {'M', 'L', JobContent::kCutJob},
    {'S', 'E', JobContent::kDxf},      {'E', 'N', JobContent::kDxf},    {'$', 'A', JobContent::kDxf},
};

JobContent contentOfPair(char first, char second) {
    for (const PairRule& rule : kPairRules) {
        if (rule.first == first && rule.second == second) {
            return rule.content;
        }
    }
    return JobContent::kNone;
}

}  // namespace

JobContent sniffJobContent(FILE* file) {
    char previous = ' ';
    for (int c = getc(file); c != EOF; c = getc(file)) {
        const char current = char(std::toupper(c));
        const JobContent content = contentOfPair(previous, current);
        if (content != JobContent::kNone) {
            return content;
        }
        previous = current;
    }
    return JobContent::kNone;
}
