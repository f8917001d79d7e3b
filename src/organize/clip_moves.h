#pragma once
// Moving or copying list rows onto a tree node (a drop, or "Move to
// Category"): who may go where, and the move itself.
#include "app/tree_place.h"
#include "organize/category_lines.h"
#include "store/data_folder.h"
#include "store/hotkey_file.h"
#include "store/status.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <functional>
#include <vector>

namespace sb::organize {

// A tree node by place (see app/tree_place.h): the one encoding the tree
// model makes.
using NodePlace = app::TreePlace;

struct DropCheck {
    std::optional<NodePlace> target;  // none: no node under the pointer
    NodePlace source;                 // the view the rows are listed from
    NodePlace shownFrom;              // the view the clip on show came from
    bool clipOnShow = false;          // a clip is on show at all
    std::int32_t shownCategoryIndex = -2;
};

// Whether rows may be dropped on the target: never on the history, on the
// view they come from, or on the view the clip on show came from; a filed
// clip on show from the history may leave it only for the trash.
bool DropAccepted(const DropCheck& check);

struct MoveRequest {
    std::filesystem::path sourceIndex;
    std::vector<std::int64_t> positions;  // in list order
    NodePlace sourcePlace;
    NodePlace target;
    std::filesystem::path targetIndex;
    // Category line stored in the records (a category target); none keeps
    // each record's own (the trash, the search results) or, into the
    // history, makes them unfiled.
    std::optional<std::int32_t> categoryLine;
    // Lines of the categories the tree shows (a history clip filed under one
    // stays in the history unless it goes to the trash).
    FiledLines filed;
};

// The view role of a tree node.
store::ViewRole RoleOf(const NodePlace& place);

struct MoveResult {
    store::Status status;
    std::vector<std::int64_t> moved;  // record numbers copied or moved, in order
    int keptFiled = 0;                // filed history clips that stayed (see below)
    bool hotkeysChanged = false;
    std::vector<std::int32_t> clearedHotkeys;  // entries of clips dropped into the trash (to unregister)
};

// Appends each record to the target (its hotkey entry following it to the
// new record; into the trash it loses its hotkey, and a copy into the search
// results leaves it alone) and, unless the target is the search results (a
// copy), marks the source slot deleted. A picture goes with its clip between
// Image/ and Image/Trush (see clip_files.h: copied first, the old one removed
// last and only when no other live record names it). A filed clip of the
// history goes nowhere but the trash: such records stay and are counted in
// keptFiled. The target's records are durable before any source slot is
// marked. One pass over the source whatever the number of rows.
MoveResult MoveClips(const store::DataFolder& data, const MoveRequest& request, store::ItemHotkeyTable& hotkeys);

// The live records among `positions`, each once, in the order given; those
// `stays` holds for are left out and counted in *kept (filed history clips).
std::vector<std::int64_t> ChooseLiveRows(const std::vector<store::ClipRecord>& records,
                                         const std::vector<std::int64_t>& positions,
                                         const std::function<bool(const store::ClipRecord&)>& stays, int* kept);

// Removes the first `count` old pictures of moved clips (none where an entry
// is empty), once the clips' moves are durable.
void RemoveMovedPictures(store::Env& env, const std::vector<std::optional<std::filesystem::path>>& pictures,
                         std::size_t count);

}  // namespace sb::organize
