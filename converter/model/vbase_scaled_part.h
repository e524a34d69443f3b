// VBaseScaledPart and VScaledPart: one size variant of a part of the nesting data model.
//
// A model holds parts, a part holds its scaled parts, and a scaled part owns the lines (VPolyline)
// that draw its variant. The lines marked `out` are its outer contours: the box, the centring and
// the measures of a scaled part are taken over them alone. Lengths in millimetres, angles in degrees.
//
// Two caches: `area` (negative: not computed), which only scale clears, and `outline`, one of the
// lines (null: not computed), which applyOffset clears.
//
// Stored as "basescaledpart" and "scaledpart". The two differ only in their after_load, which
// normalises a variant just read: the subclass makes sure it has an `out` outline.
#pragma once

#include <glib.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "converter/model/scaled_part_ident.h"
#include "converter/polyline/vpolyline.h"
#include "persistence/col_list.h"
#include "persistence/storable.h"

class VBasePart;
class VScaledPart;

class VBaseScaledPart : public storable {
  public:
    double size = 0;
    mutable double area = -1.0;  // cache of getArea
    bool spare_flag = false;
    double rotation_angle = 0;             // total turn applied through the owning part
    col_list<VPolyline> lines;             // owned
    col_list<VPolyline> filtered_lines;    // owned working copies (buildFilteredLines)
    mutable VPolyline* outline = nullptr;  // cache of getOutline: one of lines
    VBasePart* parent = nullptr;           // the owning part; not owned
    VBaseScaledPart* twin = nullptr;       // the mirrored twin; not owned
    ScaledPartIdent ident;
    int32_t spare_i32 = 0;
    int16_t spare_i16 = 0;
    uint8_t spare_u8 = 0;
    int16_t spare2_i16 = 0;
    uint8_t spare2_u8 = 0;
    int32_t spare_code = 7;
    point3d anchor_point;  // moves, turns and scales with the lines
    point3d anchor_axis1;  // a direction: turned, scaled and mirrored, never moved
    point3d anchor_axis2;
    int32_t spare_int = 0;
    uint8_t spare_byte = 0;
    point3d box_min;  // the box of the last getExtents at angle 0
    point3d box_max;
    GMutex mutex;  // one per object; nothing locks it
    double spare_value = -1.0;
    int32_t mat_type_id = 0;
    int32_t tally = 0;  // a counter kept for callers
    int32_t saved_tally = 0;

    VBaseScaledPart();
    // A new object holding copies of source's lines, in its order from its cursor; no outline,
    // no filtered copies, tally 0.
    VBaseScaledPart(const VBaseScaledPart& source);
    VBaseScaledPart& operator=(const VBaseScaledPart&) = delete;
    ~VBaseScaledPart() override;

    static storable* create();

    const storable_class& get_class() const override;
    // Like storable::clone, except that the copy holds copies of the lines instead of naming them.
    storable* clone() const override;
    std::unique_ptr<storable_attr_list> write_attributes() const override;
    void read_attributes(storable_attr_list& attributes) override;
    void resolve_pointers() override;
    // Each line at z = 70 - its layer, centred, largest contour first, the parent's identity and
    // (with pattern_align) the anchor point of the first anchor line taken.
    void after_load() override;

    virtual bool reservedQuery() const { return false; }
    // The plan box of the `out` lines turned by angle about the origin (the lines stay). Without
    // `out` lines min and max keep the caller's values; without lines their x and y become 0. Only
    // angle 0 keeps the box in box_min and box_max.
    virtual void getExtents(point3d& min, point3d& max, double angle);
    // Moves the middle of the box onto the origin (x and y only).
    virtual void center();
    virtual void translate(const point3d& delta);
    // About the origin; the anchor frame ends in z = 0.
    virtual void rotate(double degrees);
    // About the origin, then centred; 1 does nothing.
    virtual void scale(double factor);
    // Closed lines replaced by their offset copies (outer ones grow for a positive distance, pen
    // holes shrink), then centred; 0 does nothing.
    virtual void applyOffset(double distance, bool squareCorners);
    virtual void applyOffsetRecord(void* record) { (void)record; }
    virtual void filterLines(double spikeTolerance, double minLength);
    // Whether the outline overlaps line; false without an outline.
    virtual bool overlapsLine(VPolyline& line);
    virtual bool overlaps(VBaseScaledPart& other);
    // The line of largest absolute area (the first of equal ones), cached; null when none encloses
    // any area.
    virtual VPolyline* getOutline() const;
    // The largest absolute area of the border lines, cached; 0 without border lines.
    virtual double getArea() const;
    virtual int getTally() const { return tally; }
    virtual void addToTally(int n) { tally += n; }
    virtual void reservedHook() {}
    virtual void saveTally() { saved_tally = tally; }
    virtual void restoreTally() { tally = saved_tally; }

    // 0 when the idents match (identsMatch), else 1.
    int differsFrom(const VBaseScaledPart& other) const;

    // Outer contours turned counter-clockwise and all other closed lines clockwise, in place; then
    // filtered copies of every line made afresh in filtered_lines. Returns getOutline().
    VPolyline* buildFilteredLines();
    // Summed absolute area of the border lines on one layer.
    double areaOfLayer(int layer) const;
    // Summed plan length of the lines drawn with one pen.
    double perimeterOfPen(int pen) const;

    // Fills target (a new scaled part) as the mirror image in x of this one, the parts' twins
    // linked. Without a parent that has a twin the target gets no parent and stays unmirrored.
    VBaseScaledPart* mirrorInto(VBaseScaledPart* target);
    // A new VScaledPart filled by mirrorInto; the caller owns it.
    VScaledPart* makeMirroredTwin();

  protected:
    // The steps both after_loads share: the parent's identity, centring and the sort.
    void normaliseAfterLoad(bool placeOnLayers);

  private:
    // Between read_attributes and resolve_pointers: the ids the file gave.
    int stored_parent_id_ = 0;
    std::vector<int> stored_line_ids_;
};

class VScaledPart : public VBaseScaledPart {
  public:
    int64_t spare_ext1 = 0;
    int64_t spare_ext2 = 0;

    VScaledPart() = default;
    ~VScaledPart() override = default;

    static storable* create();

    const storable_class& get_class() const override;
    // As the base's, without layers or anchor, and then an `out` outline: the largest contour, or
    // else the convex hull of every point (the zero box when no line has points) as a new line.
    void after_load() override;
};

// -1 when a encloses more absolute area than b, 1 when less, else 0: the largest first.
int compareLinesByArea(const VPolyline* a, const VPolyline* b);
