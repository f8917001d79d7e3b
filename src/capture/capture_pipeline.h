#pragma once
// Turns every clipboard change into a stored clip: the content into the clip
// buffer or a picture file, a record into the history (and a category when a
// filing rule matches), a row at the top of the list.
#include "capture/capture_view.h"
#include "settings/options.h"
#include "app/switches.h"
#include "store/clip_buffer.h"
#include "store/data_folder.h"
#include "store/rule_tables.h"

#include <QDateTime>
#include <QLocale>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

namespace sb::platform {
class Clipboard;
struct ClipboardSnapshot;
class Sound;
}  // namespace sb::platform

namespace sb::capture {

// The main window's switches that the capture reads and sets.
using Switches = app::Switches;

// The rule tables the capture reads (owned by the main window).
struct RuleTables {
    const store::CategoryTable* categoryTable = nullptr;
    const store::TitleRuleTable* titleRules = nullptr;
    const store::CategoryNameList* categoryNames = nullptr;
};

// The caption of the main window; the program's own writes that are stored
// as clips name the caption they were written under as their source.
inline constexpr const char* kMainCaption = "Scrapbinder";

// Date and time of capture: the short date, two blanks, the long time, as
// long as that fits the record's 19 bytes; otherwise with a two-digit year,
// then a 24-hour time, then one blank. The seconds are always there.
std::string CaptureDateText(const QLocale& locale, const QDateTime& now);
std::string CaptureDateText();  // the user's locale, now

// The largest picture decoded, in MB of pixels (Qt's own limit is 128).
inline constexpr int kPictureDecodeLimitMB = 1024;

class CapturePipeline {
public:
    // A stored clip is durable when the capture returns: the buffer's new
    // bytes are synced before the records that point at them are appended
    // and synced (about 7 ms of waiting for the disk per copy).
    CapturePipeline(const store::DataFolder& data, store::ClipBuffer& buffer, Switches& switches,
                    const settings::Options& options, RuleTables tables, platform::Clipboard& clipboard,
                    platform::Sound& sound, CaptureView& view);

    // One call per clipboard change, with what was read of it once.
    void OnClipboardChange(const platform::ClipboardSnapshot& clip);
    // The same with a snapshot read now, on this thread (for callers that
    // hold no snapshot; the window uses the one above).
    void OnClipboardChange();

    // Stores `text` as a new clip from `sourceWindow`, as a copied text
    // would be stored, without the clipboard: what the user has there stays.
    // It is stored even when it equals the text on view.
    void StoreText(const std::string& text, const std::string& sourceWindow);

    // False for a write of the program's own (told by the clipboard's owner,
    // not by the window in front, so a script's or another program's copy
    // is kept while the main window is active) unless the program asked for
    // it to be stored, and for content equal to the last rich text, the last
    // HTML or the text on view.
    bool IsNewClipboardContent(const platform::ClipboardSnapshot& clip);

    // Tests give a fixed clock.
    std::function<std::string()> dateText = [] { return CaptureDateText(); };

private:
    // `givenSource`: a text the program stores itself, from that window.
    void CaptureText(const platform::ClipboardSnapshot& clip, const std::string* givenSource = nullptr);
    bool IsOwnWrite(const platform::ClipboardSnapshot& clip) const;
    void CaptureBitmap(const platform::ClipboardSnapshot& clip);

    // Where a capture failed to store its clip: each kind is told once until
    // a capture succeeds again.
    enum class StoreFailure { Buffer, Category, History, Picture };
    void ReportFailure(StoreFailure kind, const std::string& message);
    std::set<StoreFailure> reportedFailures_;

    const store::DataFolder& data_;
    store::ClipBuffer& buffer_;
    Switches& switches_;
    const settings::Options& options_;
    RuleTables tables_;
    platform::Clipboard& clipboard_;
    platform::Sound& sound_;
    CaptureView& view_;
};

}  // namespace sb::capture
