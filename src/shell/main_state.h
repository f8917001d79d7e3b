#pragma once
// Everything the main window holds for the life of the process besides its
// widgets: the tables loaded from the data folder, the switches and the
// state of the view on show.
#include "capture/capture_pipeline.h"
#include "settings/options.h"
#include "store/clip_record.h"
#include "store/hotkey_file.h"
#include "store/rule_tables.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace sb::shell {

struct ViewState {
    std::string IndexPrefix;   // the index file of the view is IndexPrefix + "clip.inx"
    std::string ImageFolder;   // where the view's pictures lie, with a trailing "/"
    std::int64_t ClipPosition = 0;    // the record the next show or command works on
    std::int64_t ShownPosition = -1;  // the record on show, -1 when none
    int ShownFromIndex = 0;           // tree node the clip on show came from
    int ShownFromLevel = 0;
    bool SortAscending = false;       // direction of the next column sort
    bool RefillOnSelect = true;       // a tree selection refills the list
    bool AutoShowOnSelect = false;    // a row selection shows the clip (form paste)
};

struct MainState {
    std::filesystem::path DataFolder;
    store::CategoryTable CategoryTable;
    store::TitleRuleTable TitleRuleTable;
    store::CategoryNameList CategoryNameList;
    store::ExtensionList ExtensionList;
    store::ItemHotkeyTable ItemHotkeyTable;
    settings::Options Options;
    capture::Switches Switches;
    bool ShownInFront = false;
    bool MagicPasteOn = true;
    bool Locked = true;  // the viewer is locked; edit mode when off
    bool StartAtLogon = false;
    ViewState View;
    store::ClipRecord CurrentRecord;  // the record of the clip on show
    // A clip is in the viewer: one being shown from the list, or one just
    // captured; a new fill of the list empties the viewer.
    bool ClipInViewer = false;
    std::int32_t HtmlPartOffset = 0;
    std::int32_t HtmlPartLength = 0;
    std::string HtmlText;
    std::string PageLocation;
};

// Tree node roles, which are also the indices of the nodes' pictures.
enum NodeImage : int {
    niHistory = 0,
    niCategory = 1,
    niCategorySelected = 2,
    niTrash = 3,
    niSearchResults = 4,
};

}  // namespace sb::shell
