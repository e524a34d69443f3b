// kelvane: turns one HPGL or DXF drawing into parts.
#include <clocale>

#include "converter/cnv_main.h"

int main(int argc, char** argv) {
    setlocale(LC_NUMERIC, "C");
    return cnvMain(argc, argv);
}
