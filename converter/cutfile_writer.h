// The cut-job writer: the parts as the machine program's XML job, lines grouped by tool (pens 0 to
// 8) and, within a tool, by part, optionally opened by pick points taken from the lines of one pen.
// Numbers are written with fixed decimals; nothing needs escaping, the document holds no text.
#pragma once

#include <cstdio>
#include <string>

#include "converter/cnv_globals.h"

// Creates or empties the file and writes the job; when it cannot be opened nothing happens.
void cnvWriteCutfile(const std::string& path, col_list<CnvPart>& parts);
// The whole document, its header stamped with the local time.
void cnvWriteCutfileXml(FILE* stream, col_list<CnvPart>& parts);
// The centres of the boxes of every line of the pick pen, less corner, sorted by
// cnvComparePickPoints, as whole numbers.
void cnvWriteNestedParts(FILE* stream, col_list<CnvPart>& parts, const point3d& corner);
// The part's lines of the tool pen, numbered by the writer's polyline counter; nothing when the
// part has none.
void cnvWriteCutfilePart(FILE* stream, int partNumber, CnvPart& part, int tool);
void cnvWriteCutfilePoint(FILE* stream, const point3d& point);
// By x, then by y; coordinates at most 1 apart count as equal.
int cnvComparePickPoints(const point3d* a, const point3d* b);
// The writer numbers polylines 1, 2, 3 ... in writing order over the whole run; tests restart it.
void cnvResetCutfileCounter();
