// Both readers of the filter's XML, the job importer's and the converter's, expand block inserts
// through the one expansion: the same drawing meets the same limits and the same warnings in each.
#include "dxfblocks/block_expansion.h"
#include "tests/converter/dxf_testing.h"
#include "tests/jobs/dxf_block_readers.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using dxfblockreaders::Read;

// A block of one point that inserts the block named next (none: no insert).
std::string pointBlock(const std::string& name, const std::string& next = "", const char* insert = "") {
    // The point stands before the insert, so a block whose insert is skipped still gives one
    // shape, and the counts below rest on that. insert holds further attributes, such as rows, and
    // is ignored without next.
    std::string block = "<dxf:block block-name=\"" + name + "\"><dxf:point x=\"1\"/>";
    if (!next.empty()) {
        block += "<dxf:insert block-name=\"" + next + "\" " + insert + "/>";
    }
    return block + "</dxf:block>";
}

// Blocks N0 up to N(depth-1), each inserting the one after it. The last names N(depth), which the
// caller has to define unless the nesting limit stops the expansion first.
std::string chainOfBlocks(int depth) {
    std::string blocks;
    for (int i = 0; i < depth; ++i) {
        blocks += pointBlock("N" + std::to_string(i), "N" + std::to_string(i + 1));
    }
    return blocks;
}

TEST(DxfBlockExpansion, BothReadersMeetTheSameLimits) {
    struct Case {
        const char* what;
        std::string blocks, insert;
        size_t shapes;
        std::string warning;  // empty: none
    };
    const std::string array = "<dxf:insert block-name=\"P\" ";
    // At the limit of 32, the chain gives N0 to N30 and N31 closes it: 32 points and no warning.
    // With 40 blocks the points of N0 to N31 stay and the insert of N32 is dropped. The oversized
    // arrays ask for 1,001,000 and 1,100,000 copies and are dropped whole, so the nested case
    // keeps just the point of Q.
    const Case cases[] = {
        {"a block inserting itself", pointBlock("S", "S"), "<dxf:insert block-name=\"S\"/>", 1,
         "Warning: DXF block 'S' inserts itself, insert skipped !\n"},
        {"blocks inserting each other", pointBlock("A", "B") + pointBlock("B", "A"),
         "<dxf:insert block-name=\"A\"/>", 2, "Warning: DXF block 'A' inserts itself, insert skipped !\n"},
        {"a chain as deep as the limit", chainOfBlocks(int(kDxfMaxBlockNesting) - 1) + pointBlock("N31"),
         "<dxf:insert block-name=\"N0\"/>", kDxfMaxBlockNesting, ""},
        {"a chain deeper than the limit", chainOfBlocks(40), "<dxf:insert block-name=\"N0\"/>",
         kDxfMaxBlockNesting, "Warning: DXF blocks nested more than 32 deep, insert of 'N32' skipped !\n"},
        {"an array of 2 x 3", pointBlock("P"), array + "rows=\"2\" columns=\"3\"/>", 6, ""},
        {"an array beyond the copies", pointBlock("P"), array + "rows=\"1001\" columns=\"1000\"/>", 0,
         "Warning: DXF insert of block 'P' asks for 1001 x 1000 copies, skipped !\n"},
        {"an array beyond the copies, nested",
         pointBlock("Q", "P", "rows=\"100000\" columns=\"11\"") + pointBlock("P"),
         "<dxf:insert block-name=\"Q\"/>", 1,
         "Warning: DXF insert of block 'P' asks for 100000 x 11 copies, skipped !\n"},
    };
    testsupport::TempDir dir;
    for (const Case& c : cases) {
        const std::string path = dir.file("drawing.xml");
        ASSERT_TRUE(testsupport::writeFile(path, dxfDocument(c.insert, dxfBlocks(c.blocks))));
        const Read readers[] = {dxfblockreaders::readAsJob(path, kCnvDxfEntityQuery),
                                dxfblockreaders::readAsConverter(path, kCnvDxfEntityQuery)};
        for (const Read& read : readers) {
            // Told apart by address, so read must stay a reference into readers; a copy would
            // label both results as the converter's.
            const bool isJob = &read == &readers[0];
            const std::string which = std::string(c.what) + (isJob ? " (job)" : " (converter)");
            EXPECT_EQ(read.shapes, c.shapes) << which << "\n" << read.log;
            if (c.warning.empty()) {
                EXPECT_EQ(read.log.find("Warning"), std::string::npos) << which << "\n" << read.log;
            } else {
                EXPECT_NE(read.log.find(c.warning), std::string::npos) << which << "\n" << read.log;
            }
        }
    }
}

}  // namespace
