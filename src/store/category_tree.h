#pragma once
// The category tree file "List.dat": one node a line in pre-order, the depth
// given by leading tabs (leading blanks count as levels too).
#include "line_list.h"
#include "status.h"

#include <optional>
#include <string>
#include <vector>

namespace sb::store {

struct TreeLine {
    int depth = 0;
    std::string caption;
};

struct ParsedTree {
    std::vector<TreeLine> nodes;  // pre-order
    std::string error;            // empty when the file is well formed
};

// Fails (with a message naming the line) when a line is more than one level
// deeper than the line before it, or the first line is indented.
ParsedTree ParseTreeLines(const LineList& lines);
LineList TreeToLines(const std::vector<TreeLine>& nodes);

// The categories: captions of the depth-1 lines under the first node.
std::vector<std::string> CategoryCaptions(const std::vector<TreeLine>& nodes);

// An older tree file ends with "Trash": "Search Results" is appended and the
// file saved. Returns true when the file was changed.
struct CompletionResult {
    Status status;
    bool changed = false;
};
CompletionResult CompleteTreeFile(Env& env, const fs::path& path);
CompletionResult CompleteTreeFile(const fs::path& path);  // through DefaultEnv()

// The tree of a new data folder.
LineList DefaultTreeLines(const std::string& historyCaption);

}  // namespace sb::store
