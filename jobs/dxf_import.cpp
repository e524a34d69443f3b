// DXF drawings into the cut list, through the configured filter and its XML document.
#include "jobs/job.h"

#include "config/qorcontrol_prefs.h"
#include "jobs/dxf_reader.h"
#include "jobs/import_tool_paths.h"
#include "jobs/job_temp_file.h"
#include "platform/process.h"
#include "platform/program_log.h"

#include <memory>
#include <optional>
#include <string>

namespace {

// Turns a DXF drawing into polylines of the job. The configured filter writes an XML document to a
// temporary file, DxfReader reads that into point lists, and addShape moves each list to the
// default work origin and hands it to the job. A failed filter, an unreadable document or a
// drawing with nothing to cut leaves its explanation in unread_reason, and the job becomes ready
// only when there is at least one shape.
constexpr char kTempTemplate[] = "c:/temp/qorcontrol_tmp-XXXXXX";
constexpr char kEntitiesQuery[] = "/dxf:file/dxf:section[@name=\"entities\"]/*";
constexpr int kInchUnits = 1;
constexpr int kPenColours = 7;
constexpr int kShellCommandNotFound = 127;  // the shell's status for a command it cannot find

// The filter gets the two file names as positional parameters of the configured command, so no
// name is ever read as shell text.
bool runFilter(Job& job, const QorControlPrefs& prefs, const char* dxfPath, const std::string& xmlPath) {
    // The double quotes keep a path with spaces as one argument; the configured command itself is
    // shell text.
    const std::string command = std::string(prefs.dxf2xml_cmd) + " \"$1\" \"$2\"";
    const int status = platform::runCommandLineWith(command, {dxfPath, xmlPath});
    if (status != 0) {
        fprintf(g_log_file, "Cannot execute %s filter !\n", prefs.dxf2xml_cmd);
        job.unread_reason = std::string("the DXF filter '") + prefs.dxf2xml_cmd +
                            (status == kShellCommandNotFound ? "' was not found" : "' failed on it");
        return false;
    }
    return true;
}

// Why a drawing gave nothing to cut.
std::string emptyDrawingReason(const std::optional<DxfShapes>& shapes, int paperSpaceEntities) {
    if (!shapes) {
        return "the DXF filter's document cannot be read";
    }
    if (paperSpaceEntities > 0) {
        return "its entities lie in paper space, which is not cut (" + std::to_string(paperSpaceEntities) +
               " skipped)";
    }
    return "the drawing holds no entity to cut";
}

void addShape(Job& job, const PointList& shape, const QorControlPrefs& prefs,
              const std::optional<ImportToolTable>& table) {
    const point3d& origin = defaultWorkOrigin(prefs);
    Polyline* line = new Polyline(shape.count, shape.points.data());
    if (!table) {
        // The range test keeps the index within 1 to 7: colour 3 takes hpgl_pens[3], while 0, 8 or
        // a negative colour gets tool 1.
        const int tool = shape.colour >= 1 && shape.colour <= kPenColours ? prefs.hpgl_pens[shape.colour] : 1;
        line->translate(origin);
        job.addPolyline(line, tool, 0, 0, prefs.default_coordsys);
        return;
    }
    // The paths are made from the line before it is moved, so the origin is added once, to each
    // path.
    PolylineArray& paths = toolPathsFor(*table, shape.colour, *line);
    paths.walk([&](Polyline* path) {
        path->translate(origin);
        job.polylines.append(path);
    });
    paths.clear();
    // In this branch the job receives the paths and never the source line, so it is released here.
    delete line;
}

}  // namespace

// The whole import reads the one record it began with.
void Job::importDxf(const char* path) {
    const std::shared_ptr<const QorControlPrefs> prefs = currentPrefs();
    if (!prefs) {
        return;
    }
    std::optional<DxfShapes> shapes;
    int paperSpaceEntities = 0;
    {
        const JobTempFile xml(kTempTemplate);
        if (xml.path().empty() || !runFilter(*this, *prefs, path, xml.path())) {
            return;
        }
        shapes = DxfReader::readFile(xml.path().c_str(), kEntitiesQuery, &paperSpaceEntities);
    }
    if (!shapes || shapes->empty()) {
        unread_reason = emptyDrawingReason(shapes, paperSpaceEntities);
    }
    if (!shapes) {
        return;
    }
    const std::optional<ImportToolTable> table = importToolTableInUse(*prefs);
    // Scaling comes before addShape, so the origin is not multiplied: x = 2 becomes 50.8 and only
    // then is moved.
    if (prefs->length_units == 25.4) {
        DxfReader::scaleByUnits(kInchUnits, *shapes);
    }
    for (const PointList& shape : *shapes) {
        addShape(*this, shape, *prefs, table);
    }
    if (!shapes->empty()) {
        state = kJobReady;
        changed = true;
    }
}
