// After the read, each branch (jump, loop, call, script) goes to the first action whose block is at
// or after its label, block numbers compared unsigned, so a negative label lies beyond every block.
// A branch that no action reaches is dropped with a log line.
//
// Dropping a branch may leave another without its target (the dropped one was the only action that
// far), so first the dropped branches are settled from the highest block down; then every label
// finds its action in one index, and the dropped branches leave the list in one pass. Reading
// hundreds of thousands of branches stays in n log n time, and no target points at a dropped action.
#include "platform/program_log.h"
#include "program/cnc_program.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

namespace {

using Block = std::pair<unsigned, CtrlAction*>;

unsigned blockOf(const CtrlAction* action) {
    return unsigned(action->N);
}

unsigned labelBlockOf(const CtrlAction* branch) {
    return unsigned(static_cast<const BranchAction*>(branch)->L_block_nr);
}

// The branches whose label lies beyond every action left once they are gone.
std::unordered_set<const CtrlAction*> unreachableBranches(
    const std::vector<std::unique_ptr<CtrlAction>>& actions, std::vector<CtrlAction*> branches) {
    std::vector<Block> blocks;
    blocks.reserve(actions.size());
    for (const auto& action : actions) {
        blocks.push_back({blockOf(action.get()), action.get()});
    }
    const auto higher = [](const Block& a, const Block& b) { return a.first > b.first; };
    std::sort(blocks.begin(), blocks.end(), higher);
    std::sort(branches.begin(), branches.end(),
              [](const CtrlAction* a, const CtrlAction* b) { return labelBlockOf(a) > labelBlockOf(b); });
    std::unordered_set<const CtrlAction*> dropped;
    size_t top = 0;
    size_t next = 0;
    for (bool droppedAny = true; droppedAny;) {
        while (top < blocks.size() && dropped.count(blocks[top].second)) {
            ++top;
        }
        droppedAny = false;
        while (next < branches.size() &&
               (top == blocks.size() || labelBlockOf(branches[next]) > blocks[top].first)) {
            dropped.insert(branches[next++]);
            droppedAny = true;
        }
    }
    return dropped;
}

// The actions a label can find: each one's block is above every block before it in the list, so
// their blocks rise and a label's action is found by binary search.
std::vector<Block> labelIndex(const std::vector<std::unique_ptr<CtrlAction>>& actions,
                              const std::unordered_set<const CtrlAction*>& dropped) {
    std::vector<Block> index;
    for (const auto& action : actions) {
        if (!dropped.count(action.get()) && (index.empty() || blockOf(action.get()) > index.back().first)) {
            index.push_back({blockOf(action.get()), action.get()});
        }
    }
    return index;
}

CtrlAction* findActionByBlock(const std::vector<Block>& index, unsigned label) {
    const auto found = std::lower_bound(index.begin(), index.end(), label,
                                        [](const Block& block, unsigned l) { return block.first < l; });
    return found == index.end() ? nullptr : found->second;
}

}  // namespace

void CncProgram::resolveLabels() {
    const std::unordered_set<const CtrlAction*> dropped = unreachableBranches(actions, branches);
    const std::vector<Block> index = labelIndex(actions, dropped);
    for (CtrlAction* action : branches) {
        auto* branch = static_cast<BranchAction*>(action);
        if (dropped.count(branch)) {
            fprintf(g_log_file, "Error: label %d not found parsing cnc file at block %d.\n",
                    branch->L_block_nr, branch->N);
        } else {
            branch->target = findActionByBlock(index, labelBlockOf(branch));
        }
    }
    branches.clear();
    if (!dropped.empty()) {
        actions.erase(
            std::remove_if(actions.begin(), actions.end(),
                           [&](const std::unique_ptr<CtrlAction>& a) { return dropped.count(a.get()) > 0; }),
            actions.end());
    }
}
