// gcode_bench_program: writes the reading benchmarks' 1,000,000-line program on the standard output,
// for bench/gcode_vs_rs274.sh.
#include "bench/gcode_program.h"

int main() {
    gcode_bench::writeProgram(stdout);
    return 0;
}
