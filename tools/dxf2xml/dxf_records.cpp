/*
 * Groups pairs into records, and records into entities with their followers. Each 0 pair opens a
 * record and the pairs after it are moved in. Entities hold pointers into the caller's records, so
 * that vector must outlive them and stay unchanged.
 */
#include "tools/dxf2xml/dxf_records.h"

namespace {

bool isFollower(const DxfRecord& record) {
    return record.type == "VERTEX" || record.type == "ATTRIB";
}

}  // namespace

const std::string* findDxfValue(const std::vector<DxfPair>& pairs, int code) {
    for (const DxfPair& pair : pairs) {
        if (pair.code == code) {
            return &pair.value;
        }
    }
    return nullptr;
}

const std::string* DxfRecord::find(int code) const {
    return findDxfValue(pairs, code);
}

std::vector<std::vector<DxfPair>> DxfRecord::runsFrom(int startCode) const {
    std::vector<std::vector<DxfPair>> points;
    for (const DxfPair& pair : pairs) {
        // With start code 10, the codes 8, 10, 20, 10, 20 give two runs of 10, 20, and the 8 is
        // dropped.
        if (pair.code == startCode) {
            points.emplace_back();
        }
        if (!points.empty()) {
            points.back().push_back(pair);
        }
    }
    return points;
}

std::vector<DxfRecord> groupDxfRecords(std::vector<DxfPair> pairs) {
    std::vector<DxfRecord> records;
    for (DxfPair& pair : pairs) {
        if (pair.code == 0) {
            records.push_back({dxfTrimmed(pair.value), {}});
        } else if (!records.empty()) {
            records.back().pairs.push_back(std::move(pair));
        }
    }
    return records;
}

std::vector<DxfEntity> groupDxfEntities(const std::vector<DxfRecord>& records, size_t from, size_t to) {
    std::vector<DxfEntity> entities;
    for (size_t at = from; at < to; ++at) {
        if (records[at].type == "SEQEND") {
            continue;
        }
        DxfEntity entity;
        entity.record = &records[at];
        // Followers are consumed here, so the outer loop does not see them again: POLYLINE,
        // VERTEX, VERTEX, SEQEND, LINE gives two entities, the first with two followers.
        while (at + 1 < to && isFollower(records[at + 1])) {
            entity.followers.push_back(&records[++at]);
        }
        entities.push_back(std::move(entity));
    }
    return entities;
}
