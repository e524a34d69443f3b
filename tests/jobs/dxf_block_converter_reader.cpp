/*
 * Counts the shapes the converter's reader finds in a document and returns what it wrote to stderr
 * meanwhile; no result counts as zero.
 */
#include "converter/dxf_document.h"
#include "tests/jobs/dxf_block_readers.h"

#include <gtest/gtest.h>

namespace dxfblockreaders {

Read readAsConverter(const std::string& path, const char* query) {
    testing::internal::CaptureStderr();
    const std::optional<CnvDxfShapes> shapes = cnvReadDxfXml(path, query, false, nullptr);
    const std::string log = testing::internal::GetCapturedStderr();
    return {shapes ? shapes->size() : 0, log};
}

}  // namespace dxfblockreaders
