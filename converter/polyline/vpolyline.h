// VPolyline: the line of the nesting data model and the base of the converter's own polyline.
//
// An open or closed sequence of 3-D points (millimetres) with a layer word, a flags word (pen and
// kind bits) and a few values carried for its owner. The points live in one block of the C
// allocator, so a subclass may install a block of its own and any of them may free it; the in-place
// clean-ups lower npts and keep the block, leaving spare points past npts.
//
// Caches, never stored: the signed area (0 means not computed; getArea fills it), the box (empty
// while the x and y of both corners are exactly -1.0; resetExtents empties it after a change of
// shape) and the last centroid. After a load every closed line of three or more points runs
// counter-clockwise and keeps its first point. Stored as class "polyline".
#pragma once

#include <cstdint>
#include <memory>

#include "persistence/col_list.h"
#include "persistence/point3d.h"
#include "persistence/storable.h"

class VPropertyTable;
struct Matrix4;

// The bits of VPolyline::flags.
namespace polyline_flag {
constexpr uint32_t pen = 0xFF;            // the pen (tool) number
constexpr uint32_t closed = 0x100;        // a segment joins the last point back to the first
constexpr uint32_t border = 0x200;        // a contour of its part, outer or hole
constexpr uint32_t out = 0x400;           // the outer contour of its part
constexpr uint32_t anchor = 0x10000;      // its first point may anchor its scaled part
constexpr uint32_t keep_loops = 0x40000;  // offsetting keeps the loops of the offset line
}  // namespace polyline_flag

// The fields of VPolyline::layer; bits 20-31 are carried unchanged.
namespace polyline_layer {
constexpr uint32_t number = 0xFFFF;
constexpr uint32_t sublayer = 0xF0000;
constexpr int sublayer_shift = 16;
}  // namespace polyline_layer

// props holds property positions as ints inside the list's data pointers.
inline void* polylinePropertyEntry(int position) {
    return reinterpret_cast<void*>(static_cast<intptr_t>(position));
}
inline int polylinePropertyPosition(const void* entry) {
    return static_cast<int>(reinterpret_cast<intptr_t>(entry));
}

// The fallback corner of a line without a box; nothing writes it.
extern const point3d g_origin_point;

class VPolyline : public storable {
  public:
    static storable_class record;  // "polyline"

    point3d* points = nullptr;  // at least npts points, owned
    int npts = 0;
    uint32_t layer = 0;  // polyline_layer
    uint32_t flags = 0;  // polyline_flag
    point3d direction;   // carried for the owner
    point3d centroid_cache;
    double area = 0;            // signed-area cache, 0 when not computed
    void* user_data = nullptr;  // the owner's; passed on to copies, never stored
    point3d box_min{-1.0, -1.0, 0.0};
    point3d box_max{-1.0, -1.0, 0.0};
    col_list<void> props;   // positions in the owner's VPropertyTable
    double vert_angle = 0;  // carried for the owner
    int near_index = -1;    // scratch of the closest-vertex queries
    int tool_comp = 0;      // carried for the owner
    int reserved_index = -1;
    bool densified = false;  // the densify operation has run

    VPolyline() = default;
    // A copy of the first count points; none when count <= 0.
    VPolyline(const point3d* source, int count);
    // The source's points and carried values with an empty box, scratch indices -1 and no properties.
    VPolyline(const VPolyline& source);
    VPolyline& operator=(const VPolyline&) = delete;
    ~VPolyline() override;

    // The storable factory: an empty line.
    static storable* create();

    bool hasFlag(uint32_t bit) const { return (flags & bit) != 0; }

    // Signed plane area of a closed line, cached; 0 for an open one. Positive counter-clockwise.
    double getArea();
    // Reverses the points; a closed line keeps its first point. No cache is touched.
    void reverse();
    // Appends the name's position in table (adding the name when absent); nothing for a null name.
    void addProperty(VPropertyTable& table, const char* name);
    // Appends other's points when neither line is closed; other is not changed.
    void appendPoints(const VPolyline& other);
    // Frees the point block and takes over block (C allocator, count points; none for count 0).
    void adoptPoints(point3d* block, int count);

    // The plane box: z of both corners is the first point's. False, outputs untouched, without points.
    // force recomputes a filled cache.
    bool getExtents(point3d& min, point3d& max, bool force);
    // The cached corners, filled when needed; g_origin_point when the line has no box.
    const point3d& getMinCorner();
    const point3d& getMaxCorner();
    // Middle of the box; the origin without a box.
    point3d getCenter();
    // Area centroid of a closed line (z 0); the origin for an open or empty line, the first point
    // when the area is below the tolerance or there are fewer than three points.
    point3d getCentroid();
    // Plane length of the path, closing segment included for a closed line.
    double getLength() const;
    void resetExtents();
    // The box over every line with one, merged into min and max; with no lines they stay untouched,
    // and when the first line has no box the caller's values are widened. z from the first line.
    // listExtents walks the list from its first node and leaves the cursor there.
    static void listExtents(col_list<VPolyline>& lines, point3d& min, point3d& max);
    static void arrayExtents(VPolyline* const* lines, int count, point3d& min, point3d& max);

    // Transforms (vpolyline_transforms.cpp). Angles in degrees, counter-clockwise. Each says what
    // becomes of the caches; derived lines are new objects with an empty box and no area computed.
    // Moves every point; box emptied, area kept.
    void translate(const point3d& delta);
    // Sets x and y of this line's points to those of source's turned about centre (the points both
    // lines have; z untouched); box emptied, area kept. Exactly 0 degrees writes nothing at all.
    void rotate(const VPolyline& source, const point3d& centre, double angle);
    // The points, z kept, turned about centre, with the flags, layer, direction and vert_angle.
    std::unique_ptr<VPolyline> rotatedCopy(const point3d& centre, double angle) const;
    // About the origin, z included; box emptied, area cleared.
    void scale(double factor);
    // Caches untouched.
    void setZ(double z);
    // Every point through matrix.transformPoint; box emptied, area cleared.
    void transform(const Matrix4& matrix);
    // x and y above the corner's come down to it, then points closer than 0.01 to their kept
    // predecessor go (npts shrinks, the block stays); box emptied, area cleared.
    void clampToMaxCorner(const point3d& corner);
    // A copy (copy constructor) with x and y pressed into the box, the high corner applied last so
    // it wins over a low corner above it; no point removed, area cleared.
    std::unique_ptr<VPolyline> clampedCopy(const point3d& low, const point3d& high) const;
    // Moves both ends of an open line of two or more points outward along their end segments by
    // distance (inward when negative), z following the slope. An end segment without plane length
    // leaves its end where it is. Box emptied.
    void extendEnds(double distance);
    // Once per line: inserts a point every 100 of plane length along each segment (not the closing
    // one). A line without points stays undensified. Caches untouched.
    void densify();
    VPolyline* self() { return this; }

    // Queries. None changes a point; some fill the box cache. A closed line is walked with its
    // closing segment; a closed line without points answers like an open one. Searches keep the
    // first of equal candidates. The converter's polyline, VCnvPolyline, declares distanceToPoint
    // and containsPolyline again with meanings of its own: called on one, those hide these.

    // Gaps (vpolyline_gaps.cpp), both lines taken as closed loops. The smallest horizontal
    // (vertical) distance from a vertex of one to a segment of the other that runs against it or
    // across it, among segments whose height (x) range holds the vertex; the largest double when
    // no such pair exists. A segment flat within 0.001 measures to its nearer end.
    double horizontalGap(const VPolyline& other) const;
    double verticalGap(const VPolyline& other) const;
    // Half the width and height of the box of the line turned about the origin by angle degrees;
    // z 0. The origin for a line without points.
    point3d getHalfSize(double angle);
    // False when a and b both lie beyond one side of the line's box (touching is not beyond): the
    // overlap test of the box a-b, or a quick rejection of the segment a-b.
    bool boxOverlaps(const point3d& a, const point3d& b);
    // The lowest and highest y, truncated toward zero, at which the segments cross the vertical at
    // x (ends included). Without a crossing low and high stay at INT_MAX and -INT_MAX.
    void crossingRangeAtX(int x, int& low, int& high) const;

    // Distance and containment (vpolyline_containment.cpp), in the plane.
    // Plane distance to the nearest segment; the largest double (float, for the F form) without one.
    double distanceToPoint(const point3d& p) const;
    double distanceToPointF(const point3d& p) const;
    // The point of the line nearest to p in nearest, the plane distance as result. index gets i for
    // the segment ending at point i, 0 for the first point or the closing segment, -1 (nearest
    // untouched, the largest double) without points. The walk stops below 1e-6.
    double nearestPoint(const point3d& p, point3d& nearest, int* index = nullptr) const;
    // q lies on a segment: collinear within the plane cross-product tolerance, between the ends.
    bool isOnOutline(const point3d& q) const;
    // Every point inside the polygon (count points); true for a line without points.
    bool allPointsInside(const point3d* polygon, int count) const;
    // A closed line holds every point of other (three or more points) inside it.
    bool containsPolyline(VPolyline* other);
    // The point at fraction of length along the line (length < 0: the line's own, closing segment
    // included), and the plane-unit direction of its segment, (0, 0, 0) on a segment without plane
    // length. One point gives it; none the origin.
    point3d pointAtFraction(double fraction, double length, point3d* direction = nullptr) const;
    // A closed line of four or more points whose vertices all lie within tolerance of the circle of
    // equal area about the box centre; radius and centre are written once the line qualifies.
    bool isCircle(double tolerance, double& radius, point3d& centre);

    // Overlap and crossing (vpolyline_overlap.cpp). Properly inside: inside and not on the outline.
    // Sets the mark byte of each point of this line properly inside other, and of each point of
    // other properly inside this line (one byte per point, cleared by the caller; never cleared
    // here). Whether any was set; false when this line has fewer than two points.
    bool markPointsInside(const VPolyline& other, unsigned char* marks, unsigned char* otherMarks) const;
    // The interiors share area, judged by the vertices and segment midpoints of each line.
    bool overlaps(VPolyline& other);
    // A segment of this line meets one of other's more than 1e-6 from other's segment ends. Only
    // other's ends are excluded, so a vertex of this line on other's outline counts and the reverse
    // does not. withContainment (this line closed): also true when either first point lies inside
    // the other line.
    bool crosses(VPolyline& other, bool withContainment);
    // A meeting more than 0.01 from all four segment ends; withOverlap (both closed): also true
    // when the lines overlap.
    bool crossesProperly(VPolyline& other, bool withOverlap);
    // The line and the point sequence (count points) cross, or one holds the other's first point.
    // False for no points on either side.
    bool touchesPointSequence(int count, const point3d* sequence) const;

    // A new line of count points (none for 0) taking this line's flags, layer, direction,
    // user_data and properties; the rest as the constructor from points leaves it.
    std::unique_ptr<VPolyline> derivedCopy(const point3d* source, int count) const;

    // Offsets (vpolyline_offset.cpp): new lines; a positive distance is to the right of travel.
    // Each first drops this line's points within 0.01 of their kept predecessor (npts shrinks),
    // except where it says otherwise.
    // The outline offset: outward for a positive distance whatever the orientation of a closed
    // line, loops (unless keep_loops) and spikes removed; lines of up to two points, and a closed
    // result enclosing less than half the area, come back as a plain copy (no properties).
    std::unique_ptr<VPolyline> offsetCopy(double distance, bool squareCorners);
    // The bare mitred offset, nothing cleaned afterwards.
    std::unique_ptr<VPolyline> offsetCopySimple(double distance);
    // Every segment moved side to its right and lengthened by extension at both ends, two points
    // each, unjoined; segments without plane length are left out. side within 1e-6 of 0: the
    // points as they are, nothing thinned.
    std::unique_ptr<VPolyline> offsetSegments(double side, double extension);

    // Filters (vpolyline_filter.cpp); no point moves.
    // In place: spike removal, then vertex reduction by length and a 20 degree turn. Caches stay.
    void filter(double spikeTolerance, double minLength);
    // A derived line without the inner points closer than minLength (plane) to their predecessor
    // in this line; an open line keeps its last point, a closed one only when far from the first.
    std::unique_ptr<VPolyline> dropShortSegments(double minLength) const;
    // Makes the points, taken as a ring, start at the vertex nearest q (plane; the first of equal
    // ones) and end with that vertex again; a closing repeat is dropped first. Area cleared.
    void startAtNearest(const point3d& q);

    // Pair measures (vpolyline_pairs.cpp), vectors in the plane's sense with z carried; a later
    // candidate wins only when strictly better.
    // From a vertex of this closed line to the nearest point of a segment of the other closed line
    // (the first vertex once more with the closing direction); segments square to the vertex's
    // direction are passed over. (0, 0, 0) unless both are closed and have points.
    point3d closestApproach(const VPolyline& other) const;
    // From the other's vertex to this line's vertex of the closest pair; near_index gets this
    // line's vertex, and is left alone when there is no pair.
    point3d closestVertexPair(const VPolyline& other);
    // The longest vector from a marked vertex of this line to the nearest point of a segment of
    // other touching a marked vertex of other (the closing segment when other's first or last point
    // is marked, closed or not). One mark byte per point; (0, 0, 0) when nothing is measured.
    point3d largestMarkedOffset(const VPolyline& other, const unsigned char* marks,
                                const unsigned char* otherMarks) const;
    // The first closed line of lines, walked once round from the cursor, that runs through this
    // line's points; the cursor stays on it. index gets where this line starts on it: the matching
    // vertex j forward, the line's count - j backward, count - 1 when the line starts on the host's
    // first point and ends on its last. Null, cursor back where it began and index untouched,
    // without a match or for a line of fewer than two points.
    VPolyline* findHostPolyline(col_list<VPolyline>& lines, int& index) const;

    // Pair placement (vpolyline_placement.cpp): the best of 120 turns (every 3 degrees) for two
    // copies of this closed outline side by side, the second the same way up or half a turn
    // further, scored from the rows of the turned outline. first (always the origin) and second are
    // displacements in the frame of the outline turned by firstAngle about its box centre. False,
    // outputs untouched, for an open line, fewer than 3 points or an area below 1e-6.
    bool findPairPlacement(point3d& first, point3d& second, double& firstAngle, double& secondAngle);

    // Chain areas (vpolyline_chain_areas.cpp) of a closed line: the area between the chain from the
    // leftmost to the rightmost vertex, in point order, and the box's bottom edge (the lower chain
    // of a counter-clockwise line); and between the chain from the lowest to the highest vertex and
    // the box's left edge. 0 for an open line or one without points.
    double chainAreaToBottom();
    double chainAreaToLeft();

    // The separation of this line from other (vpolyline_separation.cpp), pointing from other towards
    // this line: vertex to segment (useSegments; both lines closed) or vertex to vertex, measured
    // from both sides; the longer when a vertex of one lies properly inside the other (overlapping),
    // else the shorter. Sets near_index of both lines (-1, then the vertex-pair measure's). A null
    // other gives (0, 0, 0), not overlapping, nothing touched.
    point3d separationVector(VPolyline* other, bool& overlapping, bool useSegments);

    // Debug dumps (vpolyline_dumps.cpp); the line is not changed.
    // Appends a page showing the line to "debug.ps" in the working folder, which the first
    // successful call of the process creates afresh and keeps open. The flush status: 0 on success,
    // -1 when the file cannot be opened (nothing written).
    int writePostScript() const;
    // Lists the line as G-code-like text on the standard error stream.
    void dumpGcode() const;

    const storable_class& get_class() const override;
    std::unique_ptr<storable_attr_list> write_attributes() const override;
    // Reads the stored form and applies the upgrades of older files to the flags and the layer.
    void read_attributes(storable_attr_list& attributes) override;
    // Drops repeated and redundant points and turns closed lines counter-clockwise.
    void after_load() override;
};
