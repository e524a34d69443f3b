// dxf2xml IN OUT: the DXF-to-XML filter that qorcontrol and kelvane start to read drawings.
#include <libxml/parser.h>

#include <clocale>
#include <cstdio>
#include <string>

#include "tools/dxf2xml/dxf2xml.h"

int main(int argc, char** argv) {
    setlocale(LC_NUMERIC, "C");
    if (argc != 3) {
        fprintf(stderr, "usage: dxf2xml IN OUT\n");
        return 1;
    }
    xmlInitParser();
    std::string error;
    const bool converted = convertDxfFile(argv[1], argv[2], error);
    if (!converted) {
        fprintf(stderr, "dxf2xml: %s\n", error.c_str());
    }
    xmlCleanupParser();
    return converted ? 0 : 1;
}
