// The cut lines of a cut-job document: one polyline element at a time, given as points or as a
// small hole by centre and radius, with its tool, compensation side, speed, passes and cut phase.
#pragma once

#include "geometry/point_list.h"

#include <libxml/tree.h>

class Job;

// The most points of one polyline element; further points are not read.
constexpr int kCutJobMaxPoints = 65536;

// The point children of element into list from its start, at most its room. Each point starts at
// (0, 0, z) and takes the coordinates it has, its own z only when withZ.
void readCutJobPoints(xmlNode* element, PointList& list, double z, bool withZ);

// Drops the points the path can do without (see simplifyPolyline): those nearer than minDistance
// to the line kept, turning it by less than 20 degrees.
void simplifyCutJobPoints(PointList& list, double minDistance);

// Reads the polylines of one document into a job. A line without a tool of its own takes the head
// tool of the line read before it (tool 1 for the first).
class CutJobPolylineReader {
  public:
    explicit CutJobPolylineReader(Job& job);

    // One polyline element; partId -1 when it sits directly under its tool; toolSpeed (mm/s) the
    // tool's speed, 0 when the tool gives none. An element without points adds nothing.
    void read(xmlNode* element, int partId, double toolSpeed);

  private:
    struct ToolChoice {
        int head;       // head tool 0 to 5
        int warehouse;  // warehouse tool 6 to 99, 0 none
    };

    ToolChoice chooseTool(xmlNode* element) const;
    // The points of the element or of its hole into points_; false when there are none.
    bool readPoints(xmlNode* element, int headTool);
    void makeHole(xmlNode* element, double radius, bool tangential);

    Job& job_;
    PointList points_;
    int previous_head_tool_ = 1;
};

// Speed per minute as the cut job gives it, in mm/s; 1 for a speed of 0 or less.
double cutJobSpeed(double perMinute);
