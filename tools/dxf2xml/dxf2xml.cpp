/*
 * Turns one drawing into one XML file in three steps: the input is read into pairs, the pairs
 * become a libxml2 tree, and the tree is serialized to the output. The output is opened only after
 * reading has succeeded and serialization has run in memory. The tree and its text are released by
 * their own libxml2 functions through the two deleters.
 */
#include "tools/dxf2xml/dxf2xml.h"

#include <libxml/tree.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

#include "platform/file_handle.h"
#include "tools/dxf2xml/dxf_document.h"

namespace {

struct DocumentFreer {
    void operator()(xmlDocPtr document) const { xmlFreeDoc(document); }
};
struct BufferFreer {
    void operator()(xmlChar* buffer) const { xmlFree(buffer); }
};

// Written from memory through one stream, so that a full disk shows as a failed write or close.
bool writeDocument(xmlDocPtr document, const std::string& output, std::string& error) {
    xmlChar* text = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(document, &text, &size, "UTF-8", 1);
    const std::unique_ptr<xmlChar, BufferFreer> buffer(text);
    platform::FileHandle file = platform::openFile(output.c_str(), "wb");
    bool written = buffer && file && fwrite(buffer.get(), 1, size, file.get()) == static_cast<size_t>(size);
    // fclose flushes what stdio still buffers, so its result counts even after a complete fwrite.
    if (file && fclose(file.release()) != 0) {
        written = false;
    }
    if (!written) {
        error = "cannot write '" + output + "': " + strerror(errno);
    }
    return written;
}

}  // namespace

bool convertDxfFile(const std::string& input, const std::string& output, std::string& error) {
    std::vector<DxfPair> pairs;
    if (!readDxfPairs(input, pairs, error)) {
        return false;
    }
    const std::unique_ptr<xmlDoc, DocumentFreer> document(buildDxfDocument(std::move(pairs)));
    return writeDocument(document.get(), output, error);
}
