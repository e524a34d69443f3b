// VBasePart and VPart: one part of the nesting data model, the owner of its size variants.
//
// A part belongs to a model and owns its scaled parts (deleting them with itself); `model` and
// `twin` are plain links. Stored as "basepart" and "part".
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
    static storable_class record;  // "basepart"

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
    point3d extents_min;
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

    // A copy of text trimmed of white space at both ends; null clears the name.
    void setName(const char* text);

  private:
    std::vector<int> stored_scaled_ids_;  // between read_attributes and resolve_pointers
};

class VPart : public VBasePart {
  public:
    static storable_class record;  // "part"

    using VBasePart::VBasePart;

    static storable* create();
    const storable_class& get_class() const override;
};
