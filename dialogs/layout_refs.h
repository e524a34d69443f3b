// Finding a layout's rows by the names and keys that rows and side rows use for each other.
#pragma once

#include "dialogs/dialog_node.h"

#include <string>
#include <unordered_map>
#include <vector>

class LayoutRefs {
  public:
    explicit LayoutRefs(const std::vector<DialogNode>& nodes);

    // The index of the row that ref names (the first one, should a name repeat); -1 for none.
    int find(const char* ref) const;

  private:
    std::unordered_map<std::string, int> rows_;
};
