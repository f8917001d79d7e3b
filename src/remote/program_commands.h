#pragma once
// What the running program does with a command that arrives on its socket.
// The window's part comes in as ProgramActions, so that this stays plain and
// is tested with stand-ins.
#include "remote/request.h"
#include "store/clip_record.h"
#include "store/data_folder.h"

#include <functional>
#include <optional>

namespace sb::remote {

struct ProgramActions {
    // Stores text as a new clip, as a capture would; true when it was stored.
    std::function<bool(const std::string& text)> addText;
    // Puts a history clip (its record number) on the clipboard; empty when
    // done, else why not.
    std::function<std::string(std::int64_t position, const store::ClipRecord& record)> copyClip;
    // Switches capturing; answers whether it is on afterwards.
    std::function<bool()> toggleCapture;
    std::function<void()> showWindow;
    // Pastes the clip of item hotkey `number` as pressing it does; empty when
    // done, else why not.
    std::function<std::string(std::int64_t number)> pasteHotkey;
};

Reply HandleRequest(const store::DataFolder& data, const Request& request, const ProgramActions& actions);

}  // namespace sb::remote
