#pragma once
// A node of the category tree by place, as the item hotkey file stores it:
// level 0 with the node's position among the top-level nodes (0 the
// history, 1 the trash, 2 the search results), or level 1 with its position
// among the history's categories. CategoryTreeModel makes and resolves it.
namespace sb::app {

struct TreePlace {
    int index = 0;
    int level = 0;
    bool isHistory() const { return level == 0 && index == 0; }
    bool isTrash() const { return level == 0 && index == 1; }
    bool isSearchResults() const { return level == 0 && index == 2; }
    bool isCategory() const { return level == 1; }
    friend bool operator==(const TreePlace&, const TreePlace&) = default;
};

}  // namespace sb::app
