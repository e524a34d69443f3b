// Inserts of blocks: every copy of an insert is the block's shapes moved by one matrix.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "converter/dxf_entities.h"
#include "converter/dxf_matrices.h"

namespace {

constexpr char kBlocksQuery[] = "/dxf:file/dxf:section[@name=\"blocks\"]/dxf:block";

// The one block named exactly name, compared here rather than inside the query so that any name,
// quotes included, is found; null when there is none or more than one.
xmlNodePtr findBlock(xmlXPathContextPtr xpath, const char* name) {
    xmlNodePtr block = nullptr;
    int matches = 0;
    xmlXPathObjectPtr result = xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(kBlocksQuery), xpath);
    if (result && result->type == XPATH_NODESET && result->nodesetval) {
        for (int i = 0; i < result->nodesetval->nodeNr; ++i) {
            xmlNodePtr node = result->nodesetval->nodeTab[i];
            xmlChar* blockName = xmlGetNoNsProp(node, reinterpret_cast<const xmlChar*>("block-name"));
            if (blockName && strcmp(reinterpret_cast<const char*>(blockName), name) == 0) {
                block = node;
                ++matches;
            }
            xmlFree(blockName);
        }
    }
    xmlXPathFreeObject(result);
    return matches == 1 ? block : nullptr;
}

// A block that is already being expanded would expand forever; a chain of blocks stops at a depth.
bool mayExpand(const CnvDxfContext& context, const std::string& name) {
    const std::vector<std::string>& open = context.openBlocks;
    if (std::find(open.begin(), open.end(), name) != open.end()) {
        fprintf(stderr, "Warning: DXF block '%s' inserts itself, insert skipped !\n", name.c_str());
        return false;
    }
    if (open.size() >= kDxfMaxBlockNesting) {
        fprintf(stderr, "Warning: DXF blocks nested more than %zu deep, insert of '%s' skipped !\n",
                kDxfMaxBlockNesting, name.c_str());
        return false;
    }
    return true;
}

CnvDxfShapes readBlockShapes(CnvDxfContext& context, xmlNodePtr block, const std::string& name) {
    CnvDxfShapes shapes;
    context.openBlocks.push_back(name);
    for (xmlNodePtr child : dxfElementChildren(block)) {
        for (CnvDxfShape& shape : cnvReadDxfEntity(context, child)) {
            shapes.push_back(std::move(shape));
        }
    }
    context.openBlocks.pop_back();
    return shapes;
}

// B = T x S x R: off the base point, scaled, then turned counter-clockwise about Z.
Matrix4 blockMatrix(xmlNodePtr block, xmlNodePtr insert) {
    return dxfProduct(dxfTranslation(-getNumberAttr(block, "base-x", 0), -getNumberAttr(block, "base-y", 0),
                                     -getNumberAttr(block, "base-z", 0)),
                      dxfScaling(getNumberAttr(insert, "scale-x", 1), getNumberAttr(insert, "scale-y", 1),
                                 getNumberAttr(insert, "scale-z", 1)),
                      dxfTurnAboutZ(getNumberAttr(insert, "rotation", 0)));
}

// Rows or columns that are no number, below 1 or beyond int give no copy; 0 then.
int copyCount(double value) {
    return value >= 1 && value <= double(INT_MAX) ? int(value) : 0;
}

void appendMoved(CnvDxfShapes& out, const CnvDxfShapes& block, const Matrix4& m) {
    for (const CnvDxfShape& shape : block) {
        auto moved = std::make_unique<CnvPointArray>(shape->count, shape->points);
        moved->kind = shape->kind;
        moved->color = shape->color;
        for (int i = 0; i < moved->count; ++i) {
            m.transformPoint(moved->points[i], shape->points[i]);
        }
        out.push_back(std::move(moved));
    }
}

}  // namespace

CnvDxfShapes cnvReadDxfInsert(CnvDxfContext& context, xmlNodePtr insert) {
    CnvDxfShapes shapes;
    xmlChar* nameText = xmlGetNoNsProp(insert, reinterpret_cast<const xmlChar*>("block-name"));
    if (!nameText) {
        fputs("Error: Insert without a block name !\n", stderr);
        return shapes;
    }
    const std::string name = reinterpret_cast<const char*>(nameText);
    xmlFree(nameText);
    xmlNodePtr block = findBlock(context.xpath, name.c_str());
    if (!block) {
        fprintf(stderr, "ERROR: Cannot find block definition '%s'\n", name.c_str());
        return shapes;
    }
    if (!mayExpand(context, name)) {
        return shapes;
    }
    const CnvDxfShapes blockShapes = readBlockShapes(context, block, name);
    const point3d at = {getNumberAttr(insert, "x", 0), getNumberAttr(insert, "y", 0),
                        getNumberAttr(insert, "z", 0)};
    const double columnSpacing = getNumberAttr(insert, "column-spacing", 0);
    const double rowSpacing = getNumberAttr(insert, "row-spacing", 0);
    const int columns = copyCount(getNumberAttr(insert, "columns", 1));
    const int rows = copyCount(getNumberAttr(insert, "rows", 1));
    if ((long long)rows * columns > kDxfMaxInsertCopies) {
        fprintf(stderr, "Warning: DXF insert of block '%s' asks for %d x %d copies, skipped !\n",
                name.c_str(), rows, columns);
        return shapes;
    }
    const Matrix4 b = blockMatrix(block, insert);
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j) {
            // The spacings run along the drawing's axes, not turned with the block.
            const Matrix4 p = dxfTranslation(at.x + j * columnSpacing, at.y + i * rowSpacing, at.z);
            Matrix4 m;
            b.multiply(m, p);
            appendMoved(shapes, blockShapes, m);
        }
    }
    return shapes;
}
