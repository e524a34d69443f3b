// The part record: construction, destruction and its stored form.
#include "converter/model/vbase_part.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "converter/model/vbase_scaled_part.h"
#include "converter/polyline/stored_records.h"

storable_class VBasePart::record("basepart", &VBasePart::create);
storable_class VPart::record("part", &VPart::create);

VBasePart::VBasePart(VBaseModel* owner) : model(owner) {}

VBasePart::~VBasePart() {
    while (scaled_parts.first) {
        delete scaled_parts.remove_node(scaled_parts.first);
    }
    free(name);
    free(type);
    delete rotation[0];
    delete rotation[1];
    free(custom);
    free(custom2);
}

storable* VBasePart::create() {
    return new VBasePart;
}

storable* VPart::create() {
    return new VPart;
}

const storable_class& VBasePart::get_class() const {
    return record;
}

const storable_class& VPart::get_class() const {
    return record;
}

void VBasePart::setName(const char* text) {
    free(name);
    name = nullptr;
    if (!text) {
        return;
    }
    while (isspace(static_cast<unsigned char>(*text))) {
        ++text;
    }
    name = strdup(text);
    for (size_t end = strlen(name); end > 1 && isspace(static_cast<unsigned char>(name[end - 1])); --end) {
        name[end - 1] = '\0';
    }
}

std::unique_ptr<storable_attr_list> VBasePart::write_attributes() const {
    auto attributes = std::make_unique<storable_attr_list>();
    attributes->add_string("name", name ? name : "");
    attributes->add_int("nscaled", scaled_parts.count);
    const col_list_node* node = scaled_parts.first;
    for (int i = 0; i < scaled_parts.count; ++i, node = node->next) {
        attributes->add_pointer("scaled", scaled_parts.data_of(node), i);
    }
    attributes->add_bool("pattern_align", pattern_align);
    return attributes;
}

void VBasePart::read_attributes(storable_attr_list& attributes) {
    const char* stored_name = nullptr;
    attributes.get_string("name", &stored_name);
    setName(stored_name);
    int count = 0;
    attributes.get_int("nscaled", &count);
    cnvReadStoredElements(attributes, "scaled", count, [&](int i) {
        storable* scaled = nullptr;
        attributes.get_pointer("scaled", &scaled, i);
        stored_scaled_ids_.push_back(storable::id_held_in(scaled));
    });
    attributes.get_bool("pattern_align", &pattern_align);
}

void VBasePart::resolve_pointers() {
    for (int stored : stored_scaled_ids_) {
        storable* object = storable::pointer_holding_id(stored);
        storable::resolve_pointer(&object);
        if (auto* scaled = dynamic_cast<VBaseScaledPart*>(object)) {
            scaled_parts.append(scaled);
        } else {
            fprintf(stderr, "FAILED restore connection to parts!\n");
        }
    }
    stored_scaled_ids_.clear();
    scaled_parts.current = scaled_parts.first;
}
