// SharedAreaClient: what a head of a shared table asks of the master head, which hands out the
// working areas (axis-aligned rectangles no other head enters) and serves the master job's lines.
// The remote interfaces implement it over the network; jobs only see this interface. Every request
// of a client is serialised by the client itself, so the worker and the GUI may both call it.
#pragma once

#include "persistence/point3d.h"

#include <memory>
#include <vector>

// One line of the master's job as the master hands it to this head.
struct MasterPolyline {
    int id = 0;
    int part_id = -1;
    int tool = 0;  // head tool 1 to 5, or a warehouse tool number above 5
    float speed = 0;
    // The points arrive from the network with a count in front: a client fills this vector only
    // after checking that count against the payload it received, never sizing it from the count
    // alone.
    std::vector<point3d> points;
    int done = 0;  // the master's done flag, 0 when the reply carries none
};

class SharedAreaClient {
  public:
    virtual ~SharedAreaClient() = default;

    // Asks the master for the area between the corners (sorted, widened by 0.001 and stretched to
    // hold head) for this head's tool, or the head itself with tool -1. On a grant the corners hold
    // the granted area, which the client keeps; false when refused or the master cannot be reached.
    virtual bool requestArea(int tool, const point3d& head, point3d& minimum, point3d& maximum) = 0;
    // The area last granted.
    virtual void getAreaCorners(point3d& minimum, point3d& maximum) = 0;
    // Tells the master that this head has cut the line.
    virtual void markPolylineDone(int id) = 0;
    // Whether the master reports the line done.
    virtual bool checkPolylineDone(int id) = 0;
    // The next line of the master's job for this head's area, from the first with reset; none
    // after the last.
    virtual std::unique_ptr<MasterPolyline> getNextSharedWorkingAreaPolyline(bool reset) = 0;
    // The master job's material thickness (mm); 0 when not connected or on error.
    virtual double getJobMaterialThickness() = 0;
    // How many heads wait for an area, as the master counts them.
    virtual int waitingSharedWorkingAreas() = 0;
    // Logged in at the master; with reconnect a client that is not first tries to log in again.
    virtual bool checkConnection(bool reconnect) = 0;
};

// This head's client, or none. Installed before any job runs and kept while jobs may use it.
extern SharedAreaClient* g_shared_area_client;
