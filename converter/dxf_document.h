// The DXF reader: the outside filter dxf2xml turns the drawing into an XML document, whose entities
// become converter polylines on g_loose_polylines.
#pragma once

#include <libxml/xpath.h>

#include <optional>
#include <string>

#include "converter/dxf_entities.h"

// Every element child of the entities section, in document order.
constexpr char kCnvDxfEntityQuery[] = "/dxf:file/dxf:section[@name=\"entities\"]/*";

// Runs the filter on the drawing into a temporary file, reads that document and appends one polyline
// per shape to g_loose_polylines, its pen the low 8 bits of the shape's colour. A filter that is
// missing or fails adds nothing; the temporary file is always removed.
void cnvReadDxfFile(const std::string& inputPath);

// The shapes of one filter document, in millimetres; none (with a message) when the document cannot
// be parsed or queried.
std::optional<CnvDxfShapes> cnvReadDxfXml(const std::string& xmlPath, const char* entityQuery, bool drawText,
                                          col_list<DxfText>* texts);

// The drawing's units code: $INSUNITS when the header has it, else 0, which leaves the coordinates
// as they are (millimetres). $LUNITS is never read.
int cnvReadDxfUnits(xmlXPathContextPtr xpath);

// Scales every point of every shape by the code's factor to millimetres; codes outside 1 to 20 change
// nothing.
void cnvApplyDxfUnits(int code, CnvDxfShapes& shapes);
