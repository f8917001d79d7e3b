/*
 * Carries out the category commands on the data folder's tree, rule, name and index files. Each
 * command edits a copy of the CategorySet and writes the files in a fixed order, replacing the
 * caller's set only when every write has succeeded. When a step fails, the earlier writes are
 * undone so that the files again match the set the caller still holds. RepairCategoryFiles runs at
 * start and reconciles the index files on disk with the tree and the name list after a command was
 * cut short.
 */
#include "organize/category_commands.h"

#include "organize/category_files.h"
#include "organize/category_lines.h"
#include "organize/clip_files.h"
#include "store/ascii_case.h"
#include "store/category_tree.h"

#include <algorithm>
#include <unordered_set>

namespace sb::organize {
namespace {

using store::Status;

// Index files end in this suffix in any ASCII case, and the part before it is the category's name:
// "Recipesclip.inx" belongs to "Recipes".
constexpr std::string_view kIndexSuffix = "clip.inx";

bool HasControlCharacter(std::string_view name) {
    // The bytes below 0x20 and DEL count, while bytes from 0x80 up pass because of the unsigned
    // cast.
    return std::any_of(name.begin(), name.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F;
    });
}

// The files are written in the order names, rules, tree. The first failure stops the run and is
// returned, and any file already written stays written.
Status SaveTables(const store::DataFolder& data, const CategorySet& set, bool names, bool table, bool tree) {
    if (names)
        if (Status s = data.SaveList(store::kCategoryNameFile, set.names); !s) return s;
    if (table)
        if (Status s = data.SaveList(store::kKeywordFile, set.table); !s) return s;
    if (tree) return data.SaveList(store::kTreeFile, set.TreeLines());
    return Status::Ok();
}

void PutRule(store::CategoryTable& table, std::size_t k, const store::LineList& rule) {
    // The table is padded with "-1" lines until block k fits whole, so that a short table still
    // takes the block at k's own place.
    if (table.size() < store::RuleBlockStart(k + 1)) table.resize(store::RuleBlockStart(k + 1), "-1");
    // At most one block's worth of lines is copied, and the lines a shorter rule leaves out keep
    // what they held before.
    for (std::size_t i = 0; i < store::kLinesPerCategory && i < rule.size(); ++i)
        table[store::RuleBlockStart(k) + i] = rule[i];
}

Status Refuse(const std::string& message) { return Status::Error(message); }

}  // namespace

store::LineList CategorySet::TreeLines() const { return TreeFileLines(historyCaption, captions, otherTopLevel); }

// Returns nullopt when the tree file cannot be loaded, fails to parse or has no nodes. A missing
// name file or rule file gives an empty list instead.
std::optional<CategorySet> LoadCategorySet(const store::DataFolder& data) {
    const auto lines = data.LoadList(store::kTreeFile);
    if (!lines) return std::nullopt;
    const store::ParsedTree tree = store::ParseTreeLines(*lines);
    if (!tree.error.empty() || tree.nodes.empty()) return std::nullopt;
    CategorySet set;
    // The first node is taken as the history, and any later top-level node is something other than
    // a category.
    set.historyCaption = tree.nodes.front().caption;
    set.captions = store::CategoryCaptions(tree.nodes);
    for (std::size_t i = 1; i < tree.nodes.size(); ++i)
        if (tree.nodes[i].depth == 0) set.otherTopLevel.push_back(tree.nodes[i].caption);
    set.names = data.LoadList(store::kCategoryNameFile).value_or(store::LineList{});
    set.table = data.LoadList(store::kKeywordFile).value_or(store::LineList{});
    return set;
}

std::string CategoryNameProblem(const std::vector<std::string>& captions, std::string_view name,
                                std::optional<std::size_t> self) {
    const std::string quoted = "\"" + std::string(name) + "\"";
    // The file-name rules come first, then the "Deleted" marker, then duplicates, so only the
    // first problem found is reported.
    if (name.empty() || HasControlCharacter(name) || !store::IsSafeCategoryName(name))
        return quoted + " cannot be a category's name: it must be usable as a file name (no \"/\", no tabs or line "
                        "breaks, not empty, not \".\" or \"..\").";
    if (store::EqualsAsciiNoCase(name, kDeletedLine))
        return quoted + " cannot be a category's name: the program marks deleted categories with it.";
    for (std::size_t i = 0; i < captions.size(); ++i)
        if (i != self && store::EqualsAsciiNoCase(captions[i], name)) return kDuplicateNameMessage;
    return {};
}

Status AddCategory(const store::DataFolder& data, CategorySet& set, const std::string& name,
                   const store::LineList& rule) {
    if (std::string problem = CategoryNameProblem(set.captions, name, std::nullopt); !problem.empty())
        return Refuse(problem);
    // All changes go into `next`, so `set` is left untouched on any refusal or failure.
    CategorySet next = set;
    next.captions.push_back(name);
    // The table may be shorter than the tree needs (an old rule file): the
    // new block goes to the new category's place all the same.
    PutRule(next.table, next.captions.size() - 1, rule.empty() ? store::NewCategoryBlock() : rule);
    // The name list is searched for the name, and a line already there is reused rather than
    // duplicated.
    if (CategoryLine(next.names, name)) {
        // A line of that name is there already (a category a crash left):
        // it is used again, so its clips keep their line.
    } else {
        next.names.push_back(name);
    }
    // The index file is made before any table names the category, so the tree never shows a
    // category whose file is missing.
    if (Status s = EnsureCategoryIndex(data, name); !s) return s;
    if (Status s = SaveTables(data, next, true, true, true); !s) return s;
    set = std::move(next);
    return Status::Ok();
}

Status RenameCategory(const store::DataFolder& data, CategorySet& set, std::size_t k, const std::string& newName,
                      const store::LineList& rule) {
    if (k >= set.captions.size()) return Refuse("There is no such category.");
    if (std::string problem = CategoryNameProblem(set.captions, newName, k); !problem.empty()) return Refuse(problem);
    const std::string oldName = set.captions[k];
    store::Env& env = data.env();
    CategorySet next = set;
    next.captions[k] = newName;
    PutRule(next.table, k, rule);
    // A change of case alone, such as "Work" to "work", counts as a change.
    const bool nameChanged = newName != oldName;
    if (nameChanged) RenameCategoryLine(next.names, oldName, newName);

    const auto from = data.Category(oldName);
    const auto to = data.Category(newName);
    const auto toSpelled = store::CategoryIndexPath(data.root(), newName);
    // A name with no usable index path is refused before anything is written.
    if (!to || !toSpelled) return Refuse("\"" + newName + "\" cannot be a category's file name.");
    const bool fromExists = from && env.FileExists(from->path());
    bool move = false;
    if (nameChanged) {
        // Under case-insensitive look-up both names can resolve to the category's own file, and
        // that file must not be mistaken for another category's file.
        const bool sameFile = fromExists && to->path() == from->path();
        if (!sameFile && env.FileExists(to->path()))
            return Refuse("The file \"" + to->path().string() +
                          "\" already holds the clips of another category; "
                          "please choose another name.");
        // A case-only rename renames the file too, so that every look-up
        // finds it in the new spelling.
        move = fromExists && from->path() != *toSpelled;
    }

    // Nothing is written to the name file when the name stays the same.
    if (nameChanged)
        if (Status s = data.SaveList(store::kCategoryNameFile, next.names); !s) return s;
    // Writes the caller's unchanged name list back, ignoring whether that write succeeds.
    auto undoNames = [&] { (void)data.SaveList(store::kCategoryNameFile, set.names); };
    if (move) {
        if (Status s = env.RenameFile(from->path(), *toSpelled); !s) {
            undoNames();
            return s;
        }
        // The folder is synced so the rename is durable, and when that fails the file is renamed
        // back.
        if (Status s = env.SyncDir(data.CategoryFolder()); !s) {
            (void)env.RenameFile(*toSpelled, from->path());
            undoNames();
            return s;
        }
    }
    // The names are already saved, so only the rules and the tree are written here.
    if (Status s = SaveTables(data, next, false, true, true); !s) {
        // The tree still shows the old name: the file goes back to it.
        if (move && env.RenameFile(*toSpelled, from->path())) (void)env.SyncDir(data.CategoryFolder());
        (void)data.SaveList(store::kKeywordFile, set.table);
        undoNames();
        return s;
    }
    set = std::move(next);
    return Status::Ok();
}

// Counts live clips and, of those, the ones whose key is not among the history's live clips. A
// category holding A, A and B while the history holds A gives 3 clips and 1 kept only here.
CategoryClipCount CountCategoryClips(const store::DataFolder& data, const CategorySet& set, std::size_t k) {
    CategoryClipCount count;
    if (k >= set.captions.size()) return count;
    const auto index = data.Category(set.captions[k]);
    if (!index) return count;
    std::unordered_set<std::string> history = LiveClipKeys(data.env(), data.History().path());
    index->ForEach([&](std::int64_t, const store::ClipRecord& r) {
        if (r.IsDeleted()) return;
        ++count.clips;
        // Inserting each new key into the set means a clip held twice in the category counts only
        // once as kept only here.
        if (history.insert(ClipKey(r)).second) ++count.onlyHere;
    });
    return count;
}

DeleteCategoryResult DeleteCategory(const store::DataFolder& data, CategorySet& set, std::size_t k) {
    DeleteCategoryResult result;
    if (k >= set.captions.size()) {
        result.status = Refuse("There is no such category.");
        return result;
    }
    store::Env& env = data.env();
    const std::string name = set.captions[k];
    const auto index = data.Category(name);
    const bool hasFile = index && env.FileExists(index->path());

    // 1. Clips kept only here go back to the history first: from now on a
    // crash leaves them in two places at worst.
    const store::ClipIndex history = data.History();
    // The size is taken before anything is appended, so takeBack can cut the history back to it. A
    // history file that did not exist is cut back to 0.
    const auto historySize = env.FileSize(history.path());
    std::vector<store::ClipRecord> back;
    if (hasFile) {
        const auto records = index->ReadAll();
        if (!records) {
            result.status = Status::Error("Cannot read \"" + index->path().string() + "\".");
            return result;
        }
        std::unordered_set<std::string> inHistory = LiveClipKeys(env, history.path());
        for (store::ClipRecord r : *records) {
            // One copy goes back, however many the category held.
            if (r.IsDeleted() || !inHistory.insert(ClipKey(r)).second) continue;
            // A bitmap becomes an unfiled image and any other kind becomes unfiled text.
            r.CategoryIndex = r.Kind == store::ckBitmap ? store::ciUnfiledImage : store::ciUnfiledText;
            r.HotkeyIndex = -1;  // the category's hotkeys are cleared with it
            back.push_back(std::move(r));
        }
    }
    auto takeBack = [&] {
        // Runs only when clips were appended, so a deletion that returns nothing never truncates
        // the history.
        if (!back.empty()) (void)env.TruncateFile(history.path(), historySize.value_or(0));
    };
    for (const store::ClipRecord& r : back) {
        if (Status s = history.Append(r); !s) {
            takeBack();
            result.status = s;
            return result;
        }
    }
    if (!back.empty()) {
        Status s = env.SyncFile(history.path());
        // When the history file had no size before, it was just created, so its folder is synced
        // as well to make the new entry durable.
        if (s && !historySize) s = env.SyncDir(data.root());
        if (!s) {
            takeBack();
            result.status = s;
            return result;
        }
    }

    // 2. The tree, then the rules and the names; the index file goes last.
    CategorySet next = set;
    next.captions.erase(next.captions.begin() + static_cast<std::ptrdiff_t>(k));
    // The category's rule block is removed with it, and its name line is kept but marked deleted.
    RemoveEntry(next.table, k);
    MarkCategoryLineDeleted(next.names, name);
    if (Status s = data.SaveList(store::kTreeFile, next.TreeLines()); !s) {
        takeBack();
        result.status = s;
        return result;
    }
    // The rules before the names: until the names say "Deleted", a restart
    // adopts the category again, with a rule block of its own.
    Status saved = data.SaveList(store::kKeywordFile, next.table);
    if (saved) saved = data.SaveList(store::kCategoryNameFile, next.names);
    if (!saved) {
        // Put the category back as it was shown.
        if (data.SaveList(store::kTreeFile, set.TreeLines()) && data.SaveList(store::kKeywordFile, set.table))
            takeBack();
        result.status = saved;
        return result;
    }
    // From here the category is gone from `set`, so a later failure to remove or sync its file is
    // reported while the deletion stands.
    set = std::move(next);
    result.returned = static_cast<std::int64_t>(back.size());
    if (hasFile) {
        if (Status s = env.RemoveFile(index->path()); !s) {
            result.status = s;
            return result;
        }
        result.status = env.SyncDir(data.CategoryFolder());
    }
    return result;
}

RepairResult RepairCategoryFiles(const store::DataFolder& data) {
    RepairResult result;
    store::Env& env = data.env();
    auto loaded = LoadCategorySet(data);
    // An empty result is returned when the tree or the category folder cannot be read.
    if (!loaded) return result;  // start-up reports a damaged tree itself
    CategorySet set = std::move(*loaded);
    const auto entries = env.ListDirectory(data.CategoryFolder());
    if (!entries) return result;

    // Index files no category of the tree shows, by the name a line of
    // CategoryName.dat gives them.
    std::unordered_set<std::string> shown;
    std::vector<std::string> missing;
    // `shown` gets the lowered file names of the index files that exist, and `missing` gets the
    // categories that have neither a file nor a name line.
    for (const std::string& c : set.captions) {
        const auto index = data.Category(c);
        if (index && env.FileExists(index->path()))
            shown.insert(store::AsciiLowered(index->path().filename().string()));
        else if (!CategoryLine(set.names, c))
            missing.push_back(c);  // no file and no line: its name moved on
    }
    std::vector<std::string> orphans;
    for (const std::string& e : *entries) {
        // An entry that is only the suffix, or shorter, has no name to go by.
        if (e.size() <= kIndexSuffix.size()) continue;
        const std::string lowered = store::AsciiLowered(e);
        if (!lowered.ends_with(kIndexSuffix) || shown.count(lowered)) continue;
        const std::string stem = e.substr(0, e.size() - kIndexSuffix.size());
        std::string named;
        for (const std::string& line : set.names)
            if (store::EqualsAsciiNoCase(line, stem) && line != kDeletedLine) named = line;
        // A file is skipped when no line names it or when its size cannot be read, while a file of
        // size 0 is still adopted.
        if (named.empty() || !env.FileSize(data.CategoryFolder() / e)) continue;
        orphans.push_back(named);
    }
    if (orphans.empty() && missing.empty()) {
        bool lineless = false;
        for (const std::string& c : set.captions) lineless = lineless || !CategoryLine(set.names, c);
        // Nothing is written when no file is orphaned, no category is missing and every category
        // has a name line.
        if (!lineless) return result;
    }
    // This is checked before any caption is added: only a table that already fits the tree gets
    // new blocks for adopted categories.
    const bool tableMatched = store::CategoryTableMatches(set.table, set.captions.size());
    // A rename cut short: the category keeps its place (and rule block)
    // under the name its file now has.
    if (missing.size() == 1 && orphans.size() == 1 &&
        CategoryNameProblem(set.captions, orphans.front(), std::nullopt).empty()) {
        // The missing name was taken from the captions, so the search always finds it.
        const auto at = std::find(set.captions.begin(), set.captions.end(), missing.front());
        *at = orphans.front();
        result.renamed.push_back(orphans.front());
        orphans.clear();
    }
    for (const std::string& o : orphans) {
        // Each orphan is checked against the captions as they grow, so a second file with the same
        // name is not adopted twice.
        if (!CategoryNameProblem(set.captions, o, std::nullopt).empty()) continue;
        set.captions.push_back(o);
        if (tableMatched) AppendNewEntry(set.table);
        result.adopted.push_back(o);
    }
    for (const std::string& c : set.captions)
        if (!CategoryLine(set.names, c)) set.names.push_back(c);
    // The names, rules and tree are all rewritten, in the same order as the commands use.
    result.status = SaveTables(data, set, true, true, true);
    return result;
}

}  // namespace sb::organize
