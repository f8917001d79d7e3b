/*
 * Turns the category tree's lines into depth and caption pairs and back, picks the categories out
 * of the parsed nodes, and upgrades or creates the tree file's lines.
 */
#include "category_tree.h"

namespace sb::store {

ParsedTree ParseTreeLines(const LineList& lines) {
    ParsedTree out;
    // Starting at -1 allows only depth 0 for the first line.
    int previous = -1;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        std::size_t d = 0;
        while (d < line.size() && (line[d] == '\t' || line[d] == ' ')) ++d;
        const int depth = static_cast<int>(d);
        // Going back up any number of levels is fine; on a jump down of two or more, no nodes are
        // returned.
        if (depth > previous + 1) {
            out.error = "Line " + std::to_string(i + 1) + " is indented more than one level below the line before it";
            out.nodes.clear();
            return out;
        }
        out.nodes.push_back({depth, line.substr(d)});
        previous = depth;
    }
    return out;
}

LineList TreeToLines(const std::vector<TreeLine>& nodes) {
    LineList out;
    out.reserve(nodes.size());
    // Depth is written as tabs only, so lines indented with blanks come back indented with tabs.
    for (const auto& n : nodes) out.push_back(std::string(static_cast<std::size_t>(n.depth), '\t') + n.caption);
    return out;
}

std::vector<std::string> CategoryCaptions(const std::vector<TreeLine>& nodes) {
    std::vector<std::string> out;
    // The loop stops at the next depth-0 line: History, \tWork, \t\tOld, \tHome, Trash gives Work
    // and Home.
    for (std::size_t i = 1; i < nodes.size() && nodes[i].depth > 0; ++i)
        if (nodes[i].depth == 1) out.push_back(nodes[i].caption);
    return out;
}

CompletionResult CompleteTreeFile(Env& env, const fs::path& path) {
    auto lines = LoadLineList(env, path);
    if (!lines) return {Status::Error("Cannot open \"" + path.string() + "\""), false};
    if (lines->empty() || lines->back() != "Trash") return {Status::Ok(), false};
    lines->push_back("Search Results");
    return {SaveLineList(env, path, *lines), true};
}

CompletionResult CompleteTreeFile(const fs::path& path) { return CompleteTreeFile(DefaultEnv(), path); }

LineList DefaultTreeLines(const std::string& historyCaption) { return {historyCaption, "Trash", "Search Results"}; }

}  // namespace sb::store
