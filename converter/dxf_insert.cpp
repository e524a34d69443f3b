// Inserts of blocks: every copy of an insert is the block's shapes moved by one matrix.
#include <cstdio>
#include <cstring>

#include "converter/dxf_entities.h"
#include "dxfblocks/block_expansion.h"
#include "dxfblocks/insert_matrices.h"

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
            // Case counts here, unlike in element names: an insert of "Door" does not find "DOOR".
            if (blockName && strcmp(reinterpret_cast<const char*>(blockName), name) == 0) {
                block = node;
                ++matches;
            }
            xmlFree(blockName);
        }
    }
    xmlXPathFreeObject(result);
    // The loop counts matches instead of stopping at the first, so a name defined twice gives null
    // and the insert is reported as having no definition.
    return matches == 1 ? block : nullptr;
}

// The name is on openBlocks just while the children are read, so that an insert nested among them
// is checked against its enclosing blocks. With B inserted in A, the list is A, B during the
// reading of B's children. A return between push and pop would leave the name there for later
// inserts.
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

void appendMoved(CnvDxfShapes& out, const CnvDxfShapes& block, const Matrix4& m) {
    for (const CnvDxfShape& shape : block) {
        // The block's shapes stay as they are, since the next copy starts from them again. The
        // constructor is given only the points, so kind and colour are carried over separately.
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
    // Held in a string so that libxml's buffer can be freed ahead of the early returns below.
    const std::string name = reinterpret_cast<const char*>(nameText);
    xmlFree(nameText);
    xmlNodePtr block = findBlock(context.xpath, name.c_str());
    if (!block) {
        fprintf(stderr, "ERROR: Cannot find block definition '%s'\n", name.c_str());
        return shapes;
    }
    // Has to come before the block is read, because readBlockShapes can lead back into this
    // function through cnvReadDxfEntity.
    if (!dxfMayExpand(context.openBlocks, name, stderr)) {
        return shapes;
    }
    // Read once for all copies: a grid of 3 by 4 moves these same shapes twelve times.
    const CnvDxfShapes blockShapes = readBlockShapes(context, block, name);
    const point3d at = {getNumberAttr(insert, "x", 0), getNumberAttr(insert, "y", 0),
                        getNumberAttr(insert, "z", 0)};
    const double columnSpacing = getNumberAttr(insert, "column-spacing", 0);
    const double rowSpacing = getNumberAttr(insert, "row-spacing", 0);
    const int columns = dxfCopyCount(getNumberAttr(insert, "columns", 1));
    const int rows = dxfCopyCount(getNumberAttr(insert, "rows", 1));
    if (!dxfCopiesAllowed(name, rows, columns, stderr)) {
        return shapes;
    }
    const Matrix4 b = dxfInsertMatrix(block, insert, getNumberAttr);
    // With the insert at (100, 50), a column spacing of 10 and a row spacing of 20, the copy at i
    // = 1, j = 2 is moved by (120, 70).
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j) {
            // The spacings run along the drawing's axes, not turned with the block.
            const Matrix4 p = dxfTranslation(at.x + j * columnSpacing, at.y + i * rowSpacing, at.z);
            // b is the left factor, so the block is scaled and turned before it is moved; the
            // other way round, the insertion point would be scaled and turned too.
            Matrix4 m;
            b.multiply(m, p);
            appendMoved(shapes, blockShapes, m);
        }
    }
    return shapes;
}
