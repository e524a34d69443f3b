// Message texts: "#X" to "#C" show the current point, "#T" the tool and "#1" to "#9999" a variable.
// Each "#" is looked at once, left to right, and what a replacement inserts is not looked at again;
// the first "#" that names nothing ends the replacing and stays in the text with the rest.
#include "config/toolbox_current.h"
#include "program/cnc_program.h"
#include "program/machine_actions.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr size_t kWorkSize = 1023;  // characters: the text is worked on in a buffer of 1024
constexpr int kLastVariable = 9999;

std::string printed(double value) {
    char text[64];
    snprintf(text, sizeof text, "%lg ", value);
    return text;
}

// The value of "#X" to "#C", or false for another letter.
bool axisValue(const PathPoint& p, char letter, double* value) {
    static const char kLetters[] = "XYZABC";
    const char* at = letter ? strchr(kLetters, letter) : nullptr;
    if (!at) {
        return false;
    }
    const double axes[6] = {p.x, p.y, p.z, p.a, p.b, p.c};
    *value = axes[at - kLetters];
    return true;
}

}  // namespace

void CncProgram::addMessage(int type, const char* text) {
    const std::string source(text, strnlen(text, kWorkSize));
    std::string result;
    size_t i = 0;
    while (i < source.size() && result.size() < kWorkSize) {
        if (source[i] != '#') {
            result += source[i++];
            continue;
        }
        const char next = i + 1 < source.size() ? source[i + 1] : '\0';
        double value = 0;
        if (axisValue(curr, next, &value)) {
            result += printed(value);
            i += 2;
            continue;
        }
        if (next == 'T') {
            std::string name = currentToolbox() ? currentToolbox()->toolInUseName() : "";
            result += name.empty() ? "Tool" + std::to_string(tool) : name;
            i += 2;
            continue;
        }
        size_t end = i + 1;
        int number = 0;
        for (; end < source.size() && isdigit(static_cast<unsigned char>(source[end])); ++end) {
            if (number <= kLastVariable) {  // a longer number is out of range anyway
                number = number * 10 + (source[end] - '0');
            }
        }
        const bool inRange = end > i + 1 && number >= 1 && number <= kLastVariable;
        if (!inRange) {
            result += source.substr(i);
            break;
        }
        result += printed(vars[number]);
        while (end < source.size() && (source[end] == ' ' || source[end] == '\t')) {
            ++end;
        }
        i = end;
    }
    result.resize(std::min(result.size(), kWorkSize));
    addAction<messageAction>(type, result.c_str());
}
