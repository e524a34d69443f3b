// The scaled part record: construction, copying, destruction and identity.
#include "converter/model/vbase_scaled_part.h"

#include <mutex>

#include "converter/model/model_classes.h"

namespace {

void deleteLines(col_list<VPolyline>& lines) {
    while (lines.first) {
        delete lines.remove_node(lines.first);
    }
}

// Copies of source's lines appended to target, walking source once round from start.
void appendCopies(col_list<VPolyline>& target, const col_list<VPolyline>& source,
                  const col_list_node* start) {
    const col_list_node* node = start;
    for (int i = 0; i < source.count; ++i, node = node->next) {
        target.append(new VPolyline(*source.data_of(node)));
    }
}

}  // namespace

VBaseScaledPart::VBaseScaledPart() {
    g_mutex_init(&mutex);
}

VBaseScaledPart::VBaseScaledPart(const VBaseScaledPart& source)
    : storable(source),
      size(source.size),
      area(source.area),
      rotation_angle(source.rotation_angle),
      parent(source.parent),
      twin(source.twin),
      ident(source.ident),
      spare_i32(source.spare_i32),
      spare_i16(source.spare_i16),
      spare_u8(source.spare_u8),
      spare2_i16(source.spare2_i16),
      spare2_u8(source.spare2_u8),
      spare_code(source.spare_code),
      anchor_point(source.anchor_point),
      anchor_axis1(source.anchor_axis1),
      anchor_axis2(source.anchor_axis2),
      spare_int(source.spare_int),
      spare_byte(source.spare_byte),
      box_min(source.box_min),
      box_max(source.box_max),
      spare_value(source.spare_value),
      mat_type_id(source.mat_type_id) {
    g_mutex_init(&mutex);
    appendCopies(lines, source.lines, source.lines.current);
}

VBaseScaledPart::~VBaseScaledPart() {
    deleteLines(lines);
    g_mutex_clear(&mutex);
    deleteLines(filtered_lines);
}

storable* VBaseScaledPart::create() {
    return new VBaseScaledPart;
}

storable* VScaledPart::create() {
    return new VScaledPart;
}

const storable_class& VBaseScaledPart::get_class() const {
    return modelClassRecords().basescaledpart;
}

const storable_class& VScaledPart::get_class() const {
    return modelClassRecords().scaledpart;
}

// The stored form names the lines by id, so a copy made from it alone would share the source's
// lines and both would delete them. The copy reads everything else from the stored form and takes
// copies of the lines, in stored order, before its after_load.
storable* VBaseScaledPart::clone() const {
    std::lock_guard<std::recursive_mutex> lock(g_storable_mutex());
    std::unique_ptr<storable_attr_list> attributes = write_attributes();
    auto* copy = static_cast<VBaseScaledPart*>(storable_class::create(&get_class(), 0));
    copy->read_attributes(*attributes);
    copy->stored_line_ids_.clear();
    copy->resolve_pointers();
    appendCopies(copy->lines, lines, lines.first);
    copy->after_load();
    return copy;
}

int VBaseScaledPart::differsFrom(const VBaseScaledPart& other) const {
    return identsMatch(ident, other.ident) ? 0 : 1;
}
