#pragma once
// Which view of the data folder the clip list shows and which of its clips
// is on show. Owned by the window's state; the list controller sets the view,
// the viewer the clip on show.
#include "store/clip_record.h"

#include <cstdint>
#include <string>

namespace sb::browse {

struct ViewState {
    std::string IndexPrefix;          // the index file of the view is IndexPrefix + "clip.inx"
    std::string ImageFolder;          // where the view's pictures lie, with a trailing "/"
    std::int64_t ClipPosition = 0;    // the record the next show or command works on
    std::int64_t ShownPosition = -1;  // the record on show, -1 when none
    int ShownFromIndex = 0;           // tree node the clip on show came from
    int ShownFromLevel = 0;
    bool SortAscending = false;     // direction of the next column sort
    bool RefillOnSelect = true;     // a tree selection refills the list
    bool AutoShowOnSelect = false;  // a row selection shows the clip (form paste)
};

// The clip in the viewer: one shown from the list or one just captured.
// The HTML tab reads it; a new fill of the list empties it.
struct ClipOnShow {
    store::ClipRecord& record;     // the window's one record buffer
    bool& inViewer;                // a clip is in the viewer at all
    std::int32_t& htmlPartOffset;  // its HTML part in the clip buffer
    std::int32_t& htmlPartLength;
};

// Tree node roles, which are also the indices of the nodes' pictures.
enum NodeImage : int {
    niHistory = 0,
    niCategory = 1,
    niCategorySelected = 2,
    niTrash = 3,
    niSearchResults = 4,
};

}  // namespace sb::browse
