/*
 * Turns one drawn line of a pen into the lines to cut. Each matching row of the table yields a
 * copy of the line with the row's tool, depth, side, passes and speed; a filling row also adds
 * hatch lines. The hatch step follows the radius of the tool, so the tool is set on the copy
 * before anything is hatched. Pens and warehouse holders that are out of range fall back to pen 1
 * and tool 0.
 */
#include "jobs/import_tool_paths.h"

#include "config/qorcontrol_prefs.h"
#include "config/tool_numbers.h"
#include "config/toolbox_current.h"

namespace {

constexpr double kHatchPerRadius = 1.9;

int effectivePen(int pen) {
    return pen >= 1 && pen <= 19 ? pen : 1;
}

bool warehouseInUse() {
    return currentToolbox() && currentPrefs() && currentPrefs()->use_toolbox;
}

// Head tools are taken as they are; a warehouse tool is cut by the holder that carries it (none when
// its entry names no holder the machine has). Any other number leaves the line without a tool.
void setTools(Polyline& polyline, int toolNumber) {
    if (toolNumber <= kLastHeadTool) {
        polyline.tool = toolNumber;
    } else if (toolNumber <= kLastWarehouseTool && warehouseInUse()) {
        const int holder = currentToolbox()->entries[toolNumber - ToolBoxTable::kFirstToolNumber].holder;
        polyline.tool = ToolBoxTable::isHolder(holder) ? holder : 0;
        polyline.toolbox_tool = toolNumber;
    }
}

// Side 2 and -2 put the tool outside or inside whichever way a closed line runs.
int compensationSide(const ImportToolRow& row, const Polyline& polyline, bool closed) {
    if (row.comp_side != 2 && row.comp_side != -2) {
        return row.comp_side;
    }
    if (!closed) {
        return 0;
    }
    // The sign of the area tells the way round, negative being clockwise. With side 2 a clockwise
    // line of area -50 gives -100 and so side -1, a counter-clockwise one side 1; -2 swaps them.
    return polyline.signedArea() * row.comp_side < 0 ? -1 : 1;
}

double toolRadius(const Polyline& polyline) {
    // The warehouse number is looked at first because tool then holds only the holder, whose own
    // radius is not that of the tool it carries.
    if (polyline.toolbox_tool > 0 && currentToolbox()) {
        return currentToolbox()->entries[polyline.toolbox_tool - ToolBoxTable::kFirstToolNumber].comp_r;
    }
    return currentPrefs() && polyline.tool <= kLastHeadTool ? currentPrefs()->tool_radius[polyline.tool] : 0;
}

void appendHatch(PolylineArray& result, const Polyline& outline) {
    const double radius = toolRadius(outline);
    // A tiny positive radius would make the step almost zero and the hatch almost endless. Zero or
    // less goes on with a step of 1.0; a radius of 2 gives 3.8.
    if (radius > 0 && radius <= 1e-6) {
        return;
    }
    col_array<Polyline> hatch;
    outline.hatch(hatch, radius > 0 ? kHatchPerRadius * radius : 1.0);
    for (unsigned i = 0; i < hatch.count; ++i) {
        result.append(hatch[i]);
    }
}

Polyline* convert(const ImportToolRow& row, double depthScale, const Polyline& line, bool closed) {
    Polyline* polyline = new Polyline(line.n_points, line.points.data());
    setTools(*polyline, row.tool_nr);
    for (int i = 0; i < polyline->n_points; ++i) {
        // The drawing's own Z is replaced: depth 3 with scale -1 puts every point at -3.
        polyline->points[i].z = row.depth * depthScale;
    }
    polyline->comp_side = compensationSide(row, *polyline, closed);
    polyline->n_pass = row.n_pass;
    polyline->speed = row.adv_speed;
    polyline->work_offset = 1;
    return polyline;
}

}  // namespace

PolylineArray& toolPathsFor(const ImportToolTable& table, int pen, const Polyline& line) {
    static PolylineArray result;
    result.clear();
    if (line.n_points < 1) {
        return result;
    }
    const int takenPen = effectivePen(pen);
    const bool closed = isClosedPolyline(line);
    for (const ImportToolRow& row : table.rows) {
        // A pen 0 row that takes the line fills result and so shuts out later pen 0 rows, while a
        // later row naming the pen still adds its line.
        const bool applies =
            row.pen_nr == takenPen || (row.pen_nr == 0 && result.count == 0 && row.tool_nr > 0);
        if (!row.active || !applies) {
            continue;
        }
        Polyline* polyline = convert(row, table.scale, line, closed);
        if (row.fill && closed && polyline->tool > 0) {
            appendHatch(result, *polyline);
        }
        result.append(polyline);
    }
    return result;
}

std::optional<ImportToolTable> importToolTableInUse(const QorControlPrefs& prefs) {
    if (!prefs.import_tool_table_enabled || !prefs.import_tool_table) {
        return std::nullopt;
    }
    std::optional<ImportToolTable> table = *prefs.import_tool_table;
    table->scale = prefs.home_pos.z > defaultWorkOrigin(prefs).z ? -1.0 : 1.0;
    return table;
}

const point3d& defaultWorkOrigin(const QorControlPrefs& prefs) {
    return prefs.cnc_coordsys[prefs.default_coordsys];
}
