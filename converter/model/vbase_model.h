// VBaseModel and VModel: the root of the nesting data model.
//
// A model owns its parts (each owning its scaled parts, each owning its lines), its reference and
// aux texts, and one counted reference on its property table. Operations on the whole model are
// handed down to every part and from there to every scaled part. Stored as "basemodel" and "model";
// the subclass adds the mirrored twins of the parts whose parity is set.
#pragma once

#include <memory>
#include <vector>

#include "converter/model/scaled_part_ident.h"
#include "persistence/col_list.h"
#include "persistence/storable.h"

class VBasePart;
class VBaseScaledPart;
class VPropertyTable;

class VBaseModel : public storable {
  public:
    char* reference = nullptr;  // owned
    double base_size = 0;
    int base_gradingsystem = 0;  // written, never read back
    col_list<VBasePart> parts;   // owned, in stored order
    int key = 0;
    int use_count = 0;
    void* client_data = nullptr;      // the caller's; neither owned nor stored
    double scale = 1.0;               // the factor last handed down by setScale
    VPropertyTable* props = nullptr;  // one counted reference held
    double offset = 0;                // the distance last applied
    bool offset_applied = false;      // once set, no offset applies again
    char* aux_text = nullptr;         // owned

    VBaseModel() = default;
    VBaseModel(const VBaseModel&) = delete;
    VBaseModel& operator=(const VBaseModel&) = delete;
    ~VBaseModel() override;

    static storable* create();

    const storable_class& get_class() const override;
    std::unique_ptr<storable_attr_list> write_attributes() const override;
    void read_attributes(storable_attr_list& attributes) override;
    // Parts and table from their ids; each part found gets the base size and this model.
    void resolve_pointers() override;
    // With a reference: every part linked here, every scaled part given a copy of the reference.
    // Members a file names twice are kept once.
    void after_load() override;

    virtual VPropertyTable* getProps() const { return props; }
    // Hands the model one counted reference: the count is not raised.
    virtual void setProps(VPropertyTable* table) { props = table; }
    // The first part of exactly this name from the cursor, which is left on it; null when none.
    virtual VBasePart* findPart(const char* name);
    virtual col_list<VBasePart>& getParts() { return parts; }
    virtual const char* getReference() const { return reference; }
    virtual void setReference(const char* text);
    virtual void* getClientData() const { return client_data; }
    virtual void setClientData(void* data) { client_data = data; }
    virtual int getKey() const { return key; }
    // Also the model_key of every scaled part.
    virtual void setKey(int value);
    virtual void setBaseSize(double size) { base_size = size; }
    virtual void setBaseGradingSystem(int system) { base_gradingsystem = system; }
    // The first scaled part whose ident matches the key (identsMatch), both cursors left on it.
    virtual VBaseScaledPart* findScaledPart(const ScaledPartIdent& key);
    virtual void centerParts();
    // Once only: nothing for 0 or after an offset was applied.
    virtual void applyOffset(double distance, bool squareCorners);
    // record's first member is the distance; below 1e-6 nothing happens. Blocks later offsets.
    virtual void applyOffsetRecord(void* offsetRecord);
    virtual void filterLines(double spikeTolerance, double minLength);
    virtual void addRef() { ++use_count; }
    // The release that brings the count to exactly 0 deletes the model.
    virtual void releaseRef();
    virtual void setScale(double factor);
    virtual double getOffset() const { return offset; }

    void setAuxText(const char* text);
    // By reference text, as strcmp orders them: -1, 0 or 1. A model without one comes first.
    int compareReference(const VBaseModel& other) const;

  private:
    void dropSharedMembers();

    int stored_props_id_ = 0;
    std::vector<int> stored_part_ids_;
};

class VModel : public VBaseModel {
  public:
    static storable* create();
    const storable_class& get_class() const override;

    // Mirrored twins of the parts whose parity is set, added one step past the cursor; then the
    // key applied again.
    void addMirroredTwins();
};
