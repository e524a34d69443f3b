// Reading a cut-job document into a job: the walk over the root's children, the tools with their
// thickness and speed, and the material contours. The lines themselves: cutjob_polyline_reader.cpp.
#include "config/qorcontrol_prefs.h"
#include "geometry/tolerance.h"
#include "jobs/cutjob_polyline_reader.h"
#include "jobs/job.h"
#include "jobs/xml_attributes.h"

#include <cmath>
#include <cstring>

namespace {

constexpr double kContourMinDistance = 1.0;
constexpr int kLastToolEntry = Job::kThicknessEntries - 1;

template <class F>
void forEachChild(xmlNode* element, const char* name, F f) {
    for (xmlNode* child = element->children; child; child = child->next) {
        if (isXmlElement(child, name)) {
            f(child);
        }
    }
}

void readIntIfPresent(xmlNode* element, const char* name, int& field) {
    if (hasXmlAttribute(element, name)) {
        field = xmlAttributeInt(element, name);
    }
}

void readNumberIfPresent(xmlNode* element, const char* name, double& field) {
    if (hasXmlAttribute(element, name)) {
        field = xmlAttributeNumber(element, name);
    }
}

// Material lies below the tool's home: a thickness is a depth downwards when home is nearer the
// upper limit, and counts the other way on a machine whose Z grows downwards.
double signedThickness(double thickness) {
    const double home = currentPrefs()->home_pos.z;
    const bool downwards =
        std::fabs(home - currentPrefs()->limit_max.z) >= std::fabs(home - currentPrefs()->limit_min.z);
    return downwards ? -thickness : thickness;
}

class CutJobReader {
  public:
    explicit CutJobReader(Job& job) : job_(job), polylines_(job) {}

    void read(xmlNode* root);

  private:
    void readRoot(xmlNode* root);
    void readStatistics(xmlNode* root);
    // false when the element stops the reading.
    bool readChild(xmlNode* element);
    void readTool(xmlNode* tool);
    void readToolThickness(xmlNode* tool);
    void readMeasurePoint(xmlNode* element);
    void readServerMessage(xmlNode* element);

    Job& job_;
    CutJobPolylineReader polylines_;
};

void CutJobReader::read(xmlNode* root) {
    readRoot(root);
    readStatistics(root);
    for (xmlNode* child = root->children; child; child = child->next) {
        if (!readChild(child)) {
            job_.state = kJobEmpty;
            return;
        }
    }
    job_.state = kJobReady;
}

void CutJobReader::readRoot(xmlNode* root) {
    readIntIfPresent(root, "material", job_.id);
    readIntIfPresent(root, "session_id", job_.session_id);
    if (auto typeName = xmlAttributeText(root, "type_name")) {
        std::strncpy(job_.material_type_name, typeName->c_str(), Job::kTextSize - 1);
        job_.material_type_name[Job::kTextSize - 1] = '\0';
    }
}

void CutJobReader::readStatistics(xmlNode* root) {
    for (xmlNode* child = root->children; child; child = child->next) {
        if (isXmlElement(child, "cutstats")) {
            forEachChild(child, "totalparts", [&](xmlNode* parts) {
                readIntIfPresent(parts, "count", job_.total_parts);
                readNumberIfPresent(parts, "area", job_.parts_area);
            });
            forEachChild(child, "material", [&](xmlNode* material) {
                readNumberIfPresent(material, "area", job_.material_area);
            });
            return;
        }
    }
}

bool CutJobReader::readChild(xmlNode* element) {
    if (isXmlElement(element, "material_contour")) {
        job_.readMaterialContour(element);
    } else if (isXmlElement(element, "measure_point")) {
        readMeasurePoint(element);
    } else if (isXmlElement(element, "error")) {
        readServerMessage(element);
        return false;
    } else if (isXmlElement(element, "warning")) {
        readServerMessage(element);
    } else if (isXmlElement(element, "tool")) {
        readTool(element);
    }
    return true;
}

void CutJobReader::readMeasurePoint(xmlNode* element) {
    if (job_.n_measure_points >= Job::kMaxMeasurePoints || !hasXmlAttribute(element, "x") ||
        !hasXmlAttribute(element, "y")) {
        return;
    }
    job_.measure_points[job_.n_measure_points++] = {xmlAttributeNumber(element, "x"),
                                                    xmlAttributeNumber(element, "y"), 0};
}

// The job keeps its own copy: the document goes away as soon as it has been read.
void CutJobReader::readServerMessage(xmlNode* element) {
    job_.server_message = xmlAttributeText(element, "msg").value_or("");
}

// The first tool that gives a thickness sets it for every tool; later tools set only their own.
void CutJobReader::readToolThickness(xmlNode* tool) {
    if (!hasXmlAttribute(tool, "id") || !hasXmlAttribute(tool, "material_thickness")) {
        return;
    }
    const int id = xmlAttributeInt(tool, "id");
    if (id < 1 || id > kLastToolEntry) {
        return;
    }
    const double thickness = signedThickness(xmlAttributeNumber(tool, "material_thickness"));
    job_.thickness[id] = thickness;
    for (int entry = 1; entry <= kLastToolEntry; ++entry) {
        if (job_.thickness[entry] == 0) {
            job_.thickness[entry] = thickness;
        }
    }
}

// A tool holds either its lines directly or parts of lines, whichever comes first.
void CutJobReader::readTool(xmlNode* tool) {
    readToolThickness(tool);
    const double speed =
        hasXmlAttribute(tool, "max-speed") ? cutJobSpeed(xmlAttributeNumber(tool, "max-speed")) : 0;
    for (xmlNode* child = tool->children; child; child = child->next) {
        if (isXmlElement(child, "polyline")) {
            forEachChild(tool, "polyline", [&](xmlNode* line) { polylines_.read(line, -1, speed); });
            return;
        }
        if (isXmlElement(child, "part")) {
            const int partId = xmlAttributeInt(child, "id");
            forEachChild(child, "polyline", [&](xmlNode* line) { polylines_.read(line, partId, speed); });
        }
    }
}

}  // namespace

void Job::readCutJobXml(xmlDoc* document) {
    xmlNode* root = document ? xmlDocGetRootElement(document) : nullptr;
    if (root) {
        CutJobReader(*this).read(root);
    }
}

// Contours bound the material; they stay where the material lies, whatever the work origin.
void Job::readMaterialContour(xmlNode* element) {
    PointList points(kCutJobMaxPoints);
    forEachChild(element, "polyline", [&](xmlNode* line) {
        readCutJobPoints(line, points, currentPrefs()->limit_min.z, false);
        if (points.count <= 2) {
            return;
        }
        if (!coincide(points.points[points.count - 1], points.points[0]) &&
            points.count < kCutJobMaxPoints - 1) {
            points.points[points.count++] = points.points[0];
        }
        simplifyCutJobPoints(points, kContourMinDistance);
        auto* contour = new Polyline(points.count, points.points.data());
        if (contour->signedArea() < 0) {
            contour->reverse();
        }
        contour->tool = -1;
        contours.append(contour);
    });
}
