/*
 * Answers one socket request. Read-only commands go to AnswerQuery; the others call the program's
 * ProgramActions and turn the result into a Reply. That reply is plain text or a JSON object,
 * depending on request.json.
 */
#include "remote/program_commands.h"

#include "remote/clip_queries.h"
#include "remote/command_line.h"
#include "remote/history_search.h"

namespace sb::remote {

namespace {

// For example, the fields "position":7 become {"position":7} plus a newline, and the plain text
// "Stored as clip 7." gets the newline alone.
Reply Done(const Request& request, const std::string& plain, const std::string& jsonFields) {
    return {kStatusOk, request.json ? "{" + jsonFields + "}\n" : plain + "\n"};
}

}  // namespace

Reply HandleRequest(const store::DataFolder& data, const Request& request, const ProgramActions& actions) {
    // The running program keeps the history's texts between searches.
    static HistorySearch kept;
    if (ReadsOnly(request.command)) return AnswerQuery(data, request, &kept);
    const store::ClipIndex history = data.History();
    switch (request.command) {
        case Command::Add: {
            if (request.text.empty()) return {kStatusFailed, "There is no text to add.\n"};
            if (const std::string problem = RequestProblem(request); !problem.empty())
                return {kStatusFailed, "Scrapbinder: " + problem + "\n"};
            const std::int64_t before = history.Count();
            // Taken before addText, so the stamps show the files without the new clip.
            const HistorySearch::BeforeAppend files = kept.BeforeOwnAppend(data);
            const bool stored = actions.addText(request.text);
            // The kept texts follow the program's own clip (or read again).
            kept.AfterOwnAppend(data, files);
            // Success needs both the action's true and a grown record count.
            if (!stored || history.Count() <= before)
                return {kStatusFailed, "The text was not stored (Scrapbinder says why in its window).\n"};
            const std::int64_t position = PositionOfRecord(history.Count() - 1);
            return Done(request, "Stored as clip " + std::to_string(position) + ".",
                        "\"position\":" + std::to_string(position));
        }
        case Command::Copy: {
            const std::int64_t at = RecordOfPosition(request.number);
            // A negative record number means the position names no record, and Read is not tried.
            const auto record = at >= 0 ? history.Read(at) : std::nullopt;
            if (!record || record->IsDeleted())
                return {kStatusFailed, "There is no clip at position " + std::to_string(request.number) +
                                           " of the history (--list shows the positions).\n"};
            if (std::string why = actions.copyClip(at, *record); !why.empty()) return {kStatusFailed, why + "\n"};
            return Done(request, "Clip " + std::to_string(request.number) + " is on the clipboard.",
                        "\"position\":" + std::to_string(request.number));
        }
        case Command::ToggleCapture: {
            const bool on = actions.toggleCapture();
            return Done(request, on ? "Capture is on." : "Capture is off.",
                        std::string("\"capture\":") + (on ? "true" : "false"));
        }
        case Command::PasteHotkey: {
            // An unset pasteHotkey gives a failure reply instead of a call.
            if (std::string why = actions.pasteHotkey ? actions.pasteHotkey(request.number) : "Not available.";
                !why.empty())
                return {kStatusFailed, why + "\n"};
            return Done(request, "Item hotkey " + std::to_string(request.number) + " was pasted.",
                        "\"hotkey\":" + std::to_string(request.number));
        }
        case Command::ShowWindow:
            actions.showWindow();
            return Done(request, "The window is shown.", "\"shown\":true");
        default:
            // Any other command is answered without the kept texts.
            return AnswerQuery(data, request);
    }
}

}  // namespace sb::remote
