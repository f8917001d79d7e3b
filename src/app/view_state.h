#pragma once
// Which view of the data folder the clip list shows and which of its clips
// is on show. Held by the clip session (app/clip_session.h), its only writer.
#include "app/tree_place.h"

#include <cstdint>
#include <optional>
#include <string>

namespace sb::app {

struct ViewState {
    std::string IndexPrefix;          // the index file of the view is IndexPrefix + "clip.inx"
    std::string ImageFolder;          // where the view's pictures lie, with a trailing "/"
    std::optional<TreePlace> Place;   // the tree node of the view, none before one is selected
    int NodeImage = -1;               // that node's role (a NodeImage), -1 for none
    std::string Caption;              // that node's caption, as the tree shows it
    std::int64_t ClipPosition = 0;    // the record the next show or command works on
    std::int64_t ShownPosition = -1;  // the record on show, -1 when none
    TreePlace ShownFrom;              // tree node the clip on show came from
    bool SortAscending = false;       // direction of the next column sort
    bool RefillOnSelect = true;       // a tree selection refills the list
    bool AutoShowOnSelect = false;    // a row selection shows the clip (form paste)
};

// Tree node roles, which are also the indices of the nodes' pictures.
enum NodeImage : int {
    niHistory = 0,
    niCategory = 1,
    niCategorySelected = 2,
    niTrash = 3,
    niSearchResults = 4,
};

}  // namespace sb::app
