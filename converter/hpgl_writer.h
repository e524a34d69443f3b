// The HPGL writer: converter polylines as plotter commands in units of 0.025 mm, one command per
// line ended by CR LF. z is not written.
#pragma once

#include <cstdio>
#include <string>

#include "converter/cnv_globals.h"

// For every line of the list in order: "SP<pen>;", "PU" at its first point, "PD" at each further
// point and, when the line is closed, "PD" at its first point once more. Lines of pen 0 and lines
// without points are skipped. Write errors are ignored.
void cnvWriteHpglPolylines(FILE* stream, const col_list<VCnvPolyline>& lines);

// The whole plot of the parts: "IN;", the lines of every part in list order, "PU;" and "SP;". The
// file is created or emptied; when it cannot be opened nothing happens.
void cnvWriteHpglFile(const std::string& path, const col_list<CnvPart>& parts);
