#include "persistence/storable_libxml_file.h"

#include <fcntl.h>
#include <libxml/xmlsave.h>
#include <unistd.h>
#include <zlib.h>

#include "persistence/storable_libxml_parse.h"

namespace {

int write_compressed(void* context, const char* buffer, int length) {
    int written = gzwrite(static_cast<gzFile>(context), buffer, unsigned(length));
    return written == length ? length : -1;
}

// The document as libxml2 saves it to a path (declared UTF-8, gzip at level compression, plain at 0),
// but written through descriptor. 0 when every byte went out, -1 otherwise.
int save_to_descriptor(xmlDocPtr document, int descriptor, int compression) {
    int own = dup(descriptor);  // gzclose closes it, the caller's descriptor stays open
    char mode[8];
    snprintf(mode, sizeof mode, compression > 0 ? "wb%d" : "wbT", compression);
    gzFile file = own >= 0 ? gzdopen(own, mode) : nullptr;
    if (!file) {
        if (own >= 0) {
            close(own);
        }
        return -1;
    }
    xmlOutputBufferPtr output = xmlOutputBufferCreateIO(write_compressed, nullptr, file, nullptr);
    int saved = output ? xmlSaveFileTo(output, document, "utf-8") : -1;
    int closed = gzclose(file);
    return saved >= 0 && closed == Z_OK ? 0 : -1;
}

int save_to_path(xmlDocPtr document, const char* path, int compression) {
    int descriptor = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (descriptor < 0) {
        return -1;
    }
    int saved = save_to_descriptor(document, descriptor, compression);
    return close(descriptor) == 0 ? saved : -1;
}

}  // namespace

storable_libxml_file::storable_libxml_file(const char* path) : path(path ? path : "") {}

storable_libxml_file::storable_libxml_file(FILE* stream) : stream(stream) {}

storable_libxml_file::storable_libxml_file(int descriptor) : descriptor(descriptor) {}

// A document that could not be built whole is not saved: it would replace a good file with part of one.
void storable_libxml_file::close_write() {
    storable_libxml::close_write();
    if (state != state_error) {
        int written = stream            ? xmlDocDump(stream, document)
                      : descriptor >= 0 ? save_to_descriptor(document, descriptor, compression)
                                        : save_to_path(document, path.c_str(), compression);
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
