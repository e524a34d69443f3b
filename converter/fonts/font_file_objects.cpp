#include "converter/fonts/font_file_objects.h"

#include <unordered_set>
#include <vector>

#include "converter/model/vbase_model.h"
#include "converter/model/vbase_part.h"
#include "converter/model/vbase_scaled_part.h"

namespace {

constexpr int kOwnerRanks = 3;

// Models hold parts, parts hold scaled parts, scaled parts hold lines; anything else holds nothing.
int ownerRank(const storable* object) {
    if (dynamic_cast<const VBaseModel*>(object)) {
        return 0;
    }
    if (dynamic_cast<const VBasePart*>(object)) {
        return 1;
    }
    return dynamic_cast<const VBaseScaledPart*>(object) ? 2 : kOwnerRanks;
}

class Ownership {
  public:
    void claimTree(storable* object) {
        if (auto* model = dynamic_cast<VBaseModel*>(object)) {
            claimMembers(model->parts);
        } else if (auto* part = dynamic_cast<VBasePart*>(object)) {
            claimMembers(part->scaled_parts);
        } else if (auto* scaled = dynamic_cast<VBaseScaledPart*>(object)) {
            claimMembers(scaled->lines);
        }
    }

    bool isMember(const storable* object) const { return members_.count(object) > 0; }

  private:
    // Members an earlier owner holds leave this list; the others are claimed with their own members.
    template <typename T>
    void claimMembers(col_list<T>& list) {
        col_list_node* node = list.first;
        for (int i = list.count; i > 0; --i) {
            col_list_node* next = node->next;
            T* member = list.data_of(node);
            if (!members_.insert(member).second) {
                list.remove_node(node);
            } else {
                claimTree(member);
            }
            node = next;
        }
    }

    std::unordered_set<const storable*> members_;
};

}  // namespace

void deleteFontFileObjects(const col_list<storable>& objects, VModel* model) {
    std::vector<storable*> read;
    const col_list_node* node = objects.first;
    for (int i = 0; i < objects.count; ++i, node = node->next) {
        read.push_back(col_list<storable>::data_of(node));
    }
    Ownership ownership;
    if (model) {
        ownership.claimTree(model);
    }
    // Owners of a rank are claimed before the ones they may hold, so an object is a root only when
    // no owner holds it.
    for (int rank = 0; rank < kOwnerRanks; ++rank) {
        for (storable* object : read) {
            if (object != model && ownerRank(object) == rank && !ownership.isMember(object)) {
                ownership.claimTree(object);
            }
        }
    }
    for (storable* object : read) {
        if (!ownership.isMember(object)) {
            delete object;
        }
    }
}
