#include "persistence/storable_libxml_file.h"

#include "persistence/storable_libxml_parse.h"

storable_libxml_file::storable_libxml_file(const char* path) : path(path ? path : "") {}

storable_libxml_file::storable_libxml_file(FILE* stream) : stream(stream) {}

// A document that could not be built whole is not saved: it would replace a good file with part of one.
void storable_libxml_file::close_write() {
    storable_libxml::close_write();
    if (state != state_error) {
        int written = stream ? xmlDocDump(stream, document) : xmlSaveFileEnc(path.c_str(), document, "utf-8");
        if (written < 0) {
            state = state_error;
        }
    }
    free_document();
}

void storable_libxml_file::open_read() {
    free_document();
    document = storable_xml_parse_file(path.c_str());
    storable_libxml::open_read();
}
