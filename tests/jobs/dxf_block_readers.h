// Each reader of the filter's XML over one document, for suites comparing them; each is built in a
// file of its own, since the two readers' headers each name their own getNumberAttr.
#pragma once

#include <cstddef>
#include <string>

namespace dxfblockreaders {

// What a reader made of a document: its shapes counted and what it logged meanwhile.
struct Read {
    size_t shapes = 0;
    std::string log;
};

// The job importer's reader over the elements query selects, logging to the program log.
Read readAsJob(const std::string& path, const char* query);
// The converter's reader over the elements query selects, logging to stderr.
Read readAsConverter(const std::string& path, const char* query);

}  // namespace dxfblockreaders
