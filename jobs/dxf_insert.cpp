// Block inserts: every copy of an insert is the block's point lists moved by one matrix.
#include "jobs/dxf_reader.h"

#include "dxfblocks/block_expansion.h"
#include "dxfblocks/insert_matrices.h"
#include "jobs/xml_attributes.h"
#include "platform/program_log.h"

namespace {

// Expands a block insert into point lists. readInsert finds the block by name, checks the copy
// counts and the nesting, reads the block's entities once, and then appends a moved copy for each
// row and column. Entities inside a block go back through DxfReader::readEntity, so a nested
// insert re-enters readInsert with the same context, whose openBlocks names the blocks being
// expanded.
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
            // A block without the attribute gives an empty optional, which equals no string, not
            // even an empty name.
            if (xmlAttributeText(node, "block-name") == name) {
                block = node;
                ++matches;
            }
        }
    }
    // Freeing the result leaves the nodes alone: they belong to the document, so block stays
    // valid.
    xmlXPathFreeObject(result);
    return matches == 1 ? block : nullptr;
}

DxfShapes readBlock(DxfContext& context, xmlNode* block, const std::string& name) {
    DxfShapes shapes;
    // The name must be on the list before the children are read, because nested inserts are
    // checked against it, and must come off afterwards so that a later insert of the same block is
    // not taken for a nested one.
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

void appendMoved(DxfShapes& out, const DxfShapes& block, const Matrix4& m) {
    for (const PointList& shape : block) {
        // The copy carries the colour and count along; the points are then computed from the
        // untouched source.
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
    const int columns = dxfCopyCount(getNumberAttr(insert, "columns", 1));
    const int rows = dxfCopyCount(getNumberAttr(insert, "rows", 1));
    // Both checks come before readBlock, which may recurse through further inserts.
    if (!dxfCopiesAllowed(*name, rows, columns, g_log_file) ||
        !dxfMayExpand(context.openBlocks, *name, g_log_file)) {
        return {};
    }
    const DxfShapes blockShapes = readBlock(context, block, *name);
    const Matrix4 placed = dxfInsertMatrix(block, insert, getNumberAttr);
    const double x = getNumberAttr(insert, "x", 0), y = getNumberAttr(insert, "y", 0),
                 z = getNumberAttr(insert, "z", 0);
    const double columnSpacing = getNumberAttr(insert, "column-spacing", 0);
    const double rowSpacing = getNumberAttr(insert, "row-spacing", 0);
    DxfShapes shapes;
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j) {
            Matrix4 m;
            // Each copy starts from the same placed matrix, so nothing accumulates: with x = 10
            // and a column spacing of 5, three columns use 10, 15 and 20.
            placed.multiply(m, dxfTranslation(x + j * columnSpacing, y + i * rowSpacing, z));
            appendMoved(shapes, blockShapes, m);
        }
    }
    return shapes;
}

}  // namespace DxfReader
