// The records of a drawing and the entities they make.
#pragma once

#include <string>
#include <vector>

#include "tools/dxf2xml/dxf_pairs.h"

// A "0" pair naming the record's type and the pairs after it up to the next "0" pair.
struct DxfRecord {
    std::string type;  // as written, without padding: "SECTION", "LINE"
    std::vector<DxfPair> pairs;

    // The first value of a group code in the record, or null.
    const std::string* find(int code) const;
    // The pairs in runs, each from a pair of startCode up to the next one: the points of a lightweight
    // polyline, the control points of a spline, the variables of the header. Pairs before the first
    // startCode belong to no run.
    std::vector<std::vector<DxfPair>> runsFrom(int startCode) const;
};

// An entity and the records that belong to it: a polyline's VERTEX records, an insert's ATTRIB
// records. The SEQEND record that closes such a list is no entity of its own and is dropped.
struct DxfEntity {
    const DxfRecord* record = nullptr;
    std::vector<const DxfRecord*> followers;
};

// The records of a file in order. Pairs before the first "0" pair belong to no record.
std::vector<DxfRecord> groupDxfRecords(std::vector<DxfPair> pairs);

// The entities of records[from, to), each with its followers.
std::vector<DxfEntity> groupDxfEntities(const std::vector<DxfRecord>& records, size_t from, size_t to);

// The first value of a group code among pairs, or null.
const std::string* findDxfValue(const std::vector<DxfPair>& pairs, int code);
