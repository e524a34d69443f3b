// VBasePart and VPart: one part of the nesting data model, the owner of its size variants.
//
// A part belongs to a model and owns its scaled parts (deleting them with itself); `model` and
// `twin` are plain links, and a part that goes clears its twin's link back to it.
//
// Rotation entries: up to two allowed directions of the part on the sheet. A VBasePart holds them
// in direction form, as files do: x and y a direction in the plane (compared by angle, without
// sense), z a tolerance in degrees. A VPart holds them in angle form: x the direction's angle in
// whole degrees from 0 to 180, y the cosine of the tolerance, z 0. Stored as "basepart" and "part".
#pragma once

#include <memory>
#include <vector>

#include "persistence/col_list.h"
#include "persistence/point3d.h"
#include "persistence/storable.h"

class VBaseModel;
class VBaseScaledPart;

class VBasePart : public storable {
  public:
    char* name = nullptr;  // owned
    char* type = nullptr;  // owned
    double mult = 1.0;
    int parity = 0;    // not 0: the model gives the part a mirrored twin
    int mirrored = 0;  // 1 for a mirrored twin
    double base_size = -1.0;
    point3d* rotation[2] = {nullptr, nullptr};  // owned, optional
    col_list<VBaseScaledPart> scaled_parts;     // owned
    VBaseModel* model = nullptr;
    VBasePart* twin = nullptr;
    int sp_layer = 0;
    bool has_rotation = false;
    int nest_aux = 0;
    int nest_group = 0;
    double nesting_margin = 0;
    bool pattern_align = false;  // the scaled parts take their anchor from an anchor line
    double spare_value = -1e9;
    int geom_hint = 0;
    char* custom = nullptr;   // owned
    char* custom2 = nullptr;  // owned
    point3d extents_min;      // the box cached by largestScaledExtents
    point3d extents_max;

    explicit VBasePart(VBaseModel* owner = nullptr);
    VBasePart(const VBasePart&) = delete;
    VBasePart& operator=(const VBasePart&) = delete;
    ~VBasePart() override;

    static storable* create();

    const storable_class& get_class() const override;
    std::unique_ptr<storable_attr_list> write_attributes() const override;
    void read_attributes(storable_attr_list& attributes) override;
    void resolve_pointers() override;

    // Handed on to every scaled part.
    virtual void center();
    virtual void scale(double factor);
    virtual void applyOffset(double distance, bool squareCorners);
    virtual void applyOffsetRecord(void* record);
    virtual void filterLines(double spikeTolerance, double minLength);
    // Turns the scaled parts by radians (adding the degrees to their rotation_angle) and adds the
    // turn, rounded to whole degrees, to the x of each rotation entry.
    virtual void rotate(double radians);

    // Takes other's texts, values, links and rotation entries; not the id, scaled parts or box.
    VBasePart* copyFrom(const VBasePart& other);
    // Makes twin (a new part) this part's mirrored copy and links the two.
    VBasePart* fillMirroredTwin(VBasePart* twinPart);
    // A copy of text trimmed of white space at both ends; null clears the name.
    void setName(const char* text);
    void setType(const char* text);
    // Entry index (0 or 1) becomes a copy of point, or none for the origin. Answers the entry.
    point3d* setRotation(const point3d& point, int index);
    // The variant of exactly this size, the cursor left on it. For -1: that of base_size, else the
    // first variant. Null when there is none.
    VBaseScaledPart* findScaledPartBySize(double size);
    // The box of the variant with the largest plan box, cached while it is not degenerate.
    std::pair<point3d, point3d> largestScaledExtents();

  private:
    std::vector<int> stored_scaled_ids_;  // between read_attributes and resolve_pointers
};

class VPart : public VBasePart {
  public:
    using VBasePart::VBasePart;

    static storable* create();
    const storable_class& get_class() const override;
    // The base's list with the rotation entries turned back into direction form, written last.
    std::unique_ptr<storable_attr_list> write_attributes() const override;
    // The base's reading, then the entries into angle form.
    void read_attributes(storable_attr_list& attributes) override;

    // A new VPart without a model, source's mirrored twin, holding mirrored twins of its scaled
    // parts. The caller owns it. Any part may be the source.
    static VPart* makeMirroredTwin(VBasePart& source);

    static void angleFromDirection(point3d& entry);
    static void directionFromAngle(point3d& entry);
};
