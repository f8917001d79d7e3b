#pragma once
// Everything the main window holds for the life of the process besides its
// widgets: the tables loaded from the data folder and the switches (the
// view and the clip on show are the clip session's). Each controller is handed only the members it
// works on.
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
    std::string HtmlText;
    std::string PageLocation;
};

}  // namespace sb::shell
