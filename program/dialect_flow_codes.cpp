// The program's own codes that steer the run: jumps on nothing, on a value read with the line or on
// an input, loops, subroutines, numbered subprograms, scripts, the emergency end and the loading of
// the next program. Each ends the path first; a code without the words it needs builds nothing.
#include "program/block_words.h"
#include "program/cnc_program.h"

#include <string>

namespace {

constexpr int kInputsOff = 2000;  // I of 2000 and above: input I - 2000, jump when off
constexpr int kInputsOn = 1000;   // I of 1000 to 1999: input I - 1000, jump when on

bool isFlowCode(int code) {
    return (code >= 200 && code <= 207) || (code >= 300 && code <= 302) || code == 500 || code == 501;
}

}  // namespace

void CncProgram::translateFlowG(int code) {
    const CncBlock& b = block;
    if (!isFlowCode(code)) {
        return;
    }
    flushPath();
    int label = 0;
    const bool hasLabel = givenWhole(b, 'L', &label);
    // A value read with the line: NaN counts as not 0.
    const bool iNotZero = b.has('I') && b['I'] != 0;
    switch (code) {
        case 200:
        case 201:
            if (hasLabel && (code == 200 || iNotZero)) {
                addJump(label);
            }
            break;
        case 202:
        case 203: {
            int input = 0;
            if (hasLabel && iNotZero && cutToInt(b['I'], &input)) {
                bool on = code == 202;
                if (input >= kInputsOff) {
                    input -= kInputsOff;
                    on = false;
                } else if (input >= kInputsOn) {
                    input -= kInputsOn;
                    on = true;
                }
                addConditionalJump(label, input, on, wholeOr(b, 'J', -1));
            }
            break;
        }
        case 204: {
            int repeats = 0;
            if (hasLabel && givenWhole(b, 'R', &repeats)) {
                addLoop(label, repeats);
            }
            break;
        }
        case 205: {
            int number = 0;
            if (b.has('P') && b['P'] >= 0 && cutToInt(b['P'], &number)) {
                const double params[4] = {valueOr(b, 'I', 0), valueOr(b, 'J', 0), valueOr(b, 'K', 0),
                                          valueOr(b, 'L', 0)};
                addNumberedSubprogram(number, params);
            }
            break;
        }
        case 206:
            if (hasLabel) {
                addSubroutineCall(label);
            }
            break;
        case 207:
            addSubroutineReturn();
            break;
        case 300:
            addExternalScript(hasLabel ? label : -1, singlePrecision(valueOr(b, 'I', 0)),
                              singlePrecision(valueOr(b, 'J', 0)), singlePrecision(valueOr(b, 'K', 0)));
            break;
        case 301:
            addAbort(true);
            break;
        case 302:
            if (b.has('I') || b.has('J')) {
                int number = 0;
                const std::string name =
                    givenWhole(b, 'I', &number) ? "next_program" + std::to_string(number) + ".cnc" : "";
                const int server = b.has('J') && b['J'] > 0 ? wholeOr(b, 'J', -1) : -1;
                addLoadProgram(wholeOr(b, 'K', 0) != 0, server, name.c_str());
            }
            break;
        default: {  // 500, 501: a jump on a bus device's input or analog value
            int bus = 0, sensor = 0, analog = -1;
            if (hasLabel && b['L'] > 0 && givenWhole(b, 'I', &bus) && b['I'] >= 0 &&
                givenWhole(b, 'J', &sensor) && b['J'] > 0 && (code == 501 || givenWhole(b, 'K', &analog))) {
                const bool on = code == 501 && wholeOr(b, 'K', 1) != 0;
                addBusJump(label, bus, sensor, on, analog);
            }
            break;
        }
    }
}
