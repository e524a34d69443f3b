// dxf2xml against drawings that python3-ezdxf writes: xmllint takes every document, and every element
// and attribute says what ezdxf reads back from the drawing (ezdxf_peer.py does the comparing).
#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_dir.h"
#include "tests/tools/dxf2xml_testing.h"

namespace {

// Debian's interpreter, which the python3-ezdxf package serves, whatever python3 comes first on PATH.
const char kPython[] = "/usr/bin/python3";

void expectEzdxfDrawingReadsBackTheSame(const char* version) {
    testsupport::TempDir dir;
    const Dxf2xmlRun run =
        runCapturingErrors(kPython, {EZDXF_PEER_SCRIPT, DXF2XML_PATH, version, dir.path()});
    EXPECT_EQ(run.status, 0) << run.messages;
}

}  // namespace

TEST(Dxf2xmlPeer, EzdxfR12DrawingReadsBackTheSame) {
    expectEzdxfDrawingReadsBackTheSame("R12");
}

TEST(Dxf2xmlPeer, EzdxfR2000DrawingReadsBackTheSame) {
    expectEzdxfDrawingReadsBackTheSame("R2000");
}
