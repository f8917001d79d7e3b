#pragma once
// Everything the main window holds for the life of the process besides its
// widgets: the tables loaded from the data folder, the switches and the
// state of the view on show. Each controller is handed only the members it
// works on.
#include "browse/view_state.h"
#include "settings/options.h"
#include "app/switches.h"
#include "store/clip_record.h"
#include "store/hotkey_file.h"
#include "store/rule_tables.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace sb::shell {

using app::Switches;
using app::ScopedBusy;
using app::ScopedCaptureAllowed;
using app::ScopedOwnClipboardWrite;

using browse::ViewState;
using browse::NodeImage;
using browse::niHistory;
using browse::niCategory;
using browse::niCategorySelected;
using browse::niTrash;
using browse::niSearchResults;

struct MainState {
    std::filesystem::path DataFolder;
    store::CategoryTable CategoryTable;
    store::TitleRuleTable TitleRuleTable;
    store::CategoryNameList CategoryNameList;
    store::ExtensionList ExtensionList;
    store::ItemHotkeyTable ItemHotkeyTable;
    settings::Options Options;
    app::Switches Switches;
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

    browse::ClipOnShow clipOnShow() { return {CurrentRecord, ClipInViewer, HtmlPartOffset, HtmlPartLength}; }
};

}  // namespace sb::shell
