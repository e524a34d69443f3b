// Block inserts: every copy of an insert is the block's point lists moved by one matrix.
#include "jobs/dxf_reader.h"

#include "geometry/angles.h"
#include "geometry/matrix4.h"
#include "jobs/xml_attributes.h"
#include "platform/program_log.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

constexpr char kBlocksQuery[] = "/dxf:file/dxf:section[@name=\"blocks\"]/dxf:block";

// The one block of that name, compared here rather than inside the query so that any name, quotes
// included, is found as it is; null when there is none or more than one.
xmlNode* findBlock(DxfContext& context, const std::string& name) {
    xmlNode* block = nullptr;
    int matches = 0;
    xmlXPathObjectPtr result = xmlXPathEvalExpression(BAD_CAST kBlocksQuery, context.xpath);
    if (result && result->type == XPATH_NODESET && result->nodesetval) {
        for (int i = 0; i < result->nodesetval->nodeNr; ++i) {
            xmlNode* node = result->nodesetval->nodeTab[i];
            if (xmlAttributeText(node, "block-name") == name) {
                block = node;
                ++matches;
            }
        }
    }
    xmlXPathFreeObject(result);
    return matches == 1 ? block : nullptr;
}

// A block already being expanded would expand without end, and so would a chain of blocks nested
// past the limit.
bool mayExpand(const DxfContext& context, const std::string& name) {
    const std::vector<std::string>& open = context.openBlocks;
    if (std::find(open.begin(), open.end(), name) != open.end()) {
        fprintf(g_log_file, "Warning: DXF block '%s' inserts itself, insert skipped !\n", name.c_str());
        return false;
    }
    if (open.size() >= size_t(DxfReader::kMaxBlockNesting)) {
        fprintf(g_log_file, "Warning: DXF blocks nested more than %d deep, insert of '%s' skipped !\n",
                DxfReader::kMaxBlockNesting, name.c_str());
        return false;
    }
    return true;
}

DxfShapes readBlock(DxfContext& context, xmlNode* block, const std::string& name) {
    DxfShapes shapes;
    context.openBlocks.push_back(name);
    for (xmlNode* child = block->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE) {
            continue;
        }
        for (PointList& shape : DxfReader::readEntity(context, child)) {
            shapes.push_back(std::move(shape));
        }
    }
    context.openBlocks.pop_back();
    return shapes;
}

Matrix4 translation(double x, double y, double z) {
    Matrix4 m = Matrix4::identity();
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

// Off the block's base point, scaled, then turned counter-clockwise about Z (row vectors: the
// first factor applies first).
Matrix4 blockMatrix(xmlNode* block, xmlNode* insert) {
    const Matrix4 base = translation(-getNumberAttr(block, "base-x", 0), -getNumberAttr(block, "base-y", 0),
                                     -getNumberAttr(block, "base-z", 0));
    Matrix4 scale = Matrix4::identity();
    scale.m[0][0] = getNumberAttr(insert, "scale-x", 1);
    scale.m[1][1] = getNumberAttr(insert, "scale-y", 1);
    scale.m[2][2] = getNumberAttr(insert, "scale-z", 1);
    const double angle = getNumberAttr(insert, "rotation", 0) * kRadiansPerDegree;
    Matrix4 turn = Matrix4::identity();
    turn.m[0][0] = std::cos(angle);
    turn.m[0][1] = std::sin(angle);
    turn.m[1][0] = -std::sin(angle);
    turn.m[1][1] = std::cos(angle);
    Matrix4 scaled, result;
    base.multiply(scaled, scale);
    return scaled.multiply(result, turn);
}

// Rows or columns that are no number, below 1 or beyond int give no copy.
int copyCount(double value) {
    return value >= 1 && value <= double(INT_MAX) ? int(value) : 0;
}

void appendMoved(DxfShapes& out, const DxfShapes& block, const Matrix4& m) {
    for (const PointList& shape : block) {
        PointList moved = shape;
        for (int i = 0; i < moved.count; ++i) {
            m.transformPoint(moved.points[i], shape.points[i]);
        }
        out.push_back(std::move(moved));
    }
}

}  // namespace

namespace DxfReader {

DxfShapes readInsert(DxfContext& context, xmlNode* insert) {
    const std::optional<std::string> name = xmlAttributeText(insert, "block-name");
    if (!name) {
        fputs("Error: Insert without a block name !\n", g_log_file);
        return {};
    }
    xmlNode* block = findBlock(context, *name);
    if (!block) {
        fprintf(g_log_file, "ERROR: Cannot find block definition '%s'\n", name->c_str());
        return {};
    }
    const int columns = copyCount(getNumberAttr(insert, "columns", 1));
    const int rows = copyCount(getNumberAttr(insert, "rows", 1));
    if (static_cast<long long>(rows) * columns > kMaxInsertCopies) {
        fprintf(g_log_file, "Warning: DXF insert of block '%s' asks for %d x %d copies, skipped !\n",
                name->c_str(), rows, columns);
        return {};
    }
    if (!mayExpand(context, *name)) {
        return {};
    }
    const DxfShapes blockShapes = readBlock(context, block, *name);
    const Matrix4 placed = blockMatrix(block, insert);
    const double x = getNumberAttr(insert, "x", 0), y = getNumberAttr(insert, "y", 0),
                 z = getNumberAttr(insert, "z", 0);
    const double columnSpacing = getNumberAttr(insert, "column-spacing", 0);
    const double rowSpacing = getNumberAttr(insert, "row-spacing", 0);
    DxfShapes shapes;
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j) {
            Matrix4 m;
            placed.multiply(m, translation(x + j * columnSpacing, y + i * rowSpacing, z));
            appendMoved(shapes, blockShapes, m);
        }
    }
    return shapes;
}

}  // namespace DxfReader
