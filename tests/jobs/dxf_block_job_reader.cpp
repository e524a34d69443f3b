/*
 * Runs the job importer's reader while capturing the program log; a read without a result counts
 * as zero shapes.
 */
#include "jobs/dxf_reader.h"
#include "tests/jobs/dxf_block_readers.h"
#include "tests/support/control/scoped_log.h"

namespace dxfblockreaders {

Read readAsJob(const std::string& path, const char* query) {
    testsupport::ScopedLog log;
    const std::optional<DxfShapes> shapes = DxfReader::readFile(path.c_str(), query);
    return {shapes ? shapes->size() : 0, log.text()};
}

}  // namespace dxfblockreaders
