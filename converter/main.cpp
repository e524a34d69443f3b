// kelvane: turns one HPGL or DXF drawing into parts.
#include <clocale>

#include "converter/cnv_main.h"
#include "converter/model/model_classes.h"

int main(int argc, char** argv) {
    cnvRegisterModelClasses();
    setlocale(LC_NUMERIC, "C");
    return cnvMain(argc, argv);
}
