#include "converter/polyline/vproperty_table.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "converter/polyline/stored_records.h"

// get_class references the record, so any program that makes a table links this file and the
// record registers "property-table" before main.
storable_class VPropertyTable::record("property-table", &VPropertyTable::create);

VPropertyTable::~VPropertyTable() {
    clearNames();
}

storable* VPropertyTable::create() {
    return new VPropertyTable;
}

const storable_class& VPropertyTable::get_class() const {
    return record;
}

void VPropertyTable::add(const char* name) {
    if (name) {
        names.append(strdup(name));
    }
}

int VPropertyTable::findOrAdd(const char* name) {
    if (!name) {
        return -1;
    }
    const col_list_node* node = names.first;
    for (int position = 0; position < names.count; ++position, node = node->next) {
        if (strcmp(names.data_of(node), name) == 0) {
            return position;
        }
    }
    add(name);
    return names.count - 1;
}

const char* VPropertyTable::nameAt(int position) const {
    return names.data_of(names.node_at(position));
}

// Walks other by position rather than by node: when other is this table, nothing is appended, and
// when it is not, the appended names land in this table only.
void VPropertyTable::merge(const VPropertyTable& other) {
    const col_list_node* node = other.names.first;
    for (int position = 0; position < other.names.count; ++position, node = node->next) {
        findOrAdd(other.names.data_of(node));
    }
}

VPropertyTable& VPropertyTable::assign(const VPropertyTable& other) {
    if (&other == this) {
        return *this;
    }
    clearNames();
    const col_list_node* node = other.names.first;
    for (int position = 0; position < other.names.count; ++position, node = node->next) {
        add(other.names.data_of(node));
    }
    return *this;
}

void VPropertyTable::releaseRef() {
    if (--use_count <= 0) {
        delete this;
    }
}

std::unique_ptr<storable_attr_list> VPropertyTable::write_attributes() const {
    auto attributes = std::make_unique<storable_attr_list>();
    attributes->add_int("nprops", names.count);
    const col_list_node* node = names.first;
    for (int position = 0; position < names.count; ++position, node = node->next) {
        attributes->add_string("prop-name", names.data_of(node), position);
    }
    return attributes;
}

// A missing entry is reported and skipped, so the names after it move up one position. Only the
// names the file holds are visited: when the count claims far more than that, the gaps are not
// reported one by one, which could take hours, but once.
void VPropertyTable::read_attributes(storable_attr_list& attributes) {
    int count = 0;
    attributes.get_int("nprops", &count);
    const std::vector<CnvStoredElement> held = cnvStoredElements(attributes, "prop-name", count);
    const long long gaps = static_cast<long long>(count) - static_cast<long long>(held.size());
    const bool reportEachGap = gaps <= static_cast<long long>(held.size()) + 1;
    int index = 0;
    auto reportGapsBelow = [&](int end) {
        for (; reportEachGap && index < end; ++index) {
            fprintf(stderr, "Error: property not found %d\n", index);
        }
    };
    for (const CnvStoredElement& element : held) {
        reportGapsBelow(element.index);
        attributes.current = element.node;
        const char* name = nullptr;
        attributes.get_string("prop-name", &name, element.index);
        add(name);
        index = element.index + 1;
    }
    reportGapsBelow(count);
    if (!reportEachGap) {
        fprintf(stderr, "Warning: property table holds %zu of its %d names\n", held.size(), count);
    }
}

void VPropertyTable::clearNames() {
    while (names.first) {
        free(names.remove_node(names.first));
    }
}
