/*
 * Builds the static row tables that tie each key of the option file to a member of Options or
 * WindowState, and implements the in-memory Env that turns several INI writes into one file
 * replacement. Each row pairs a section, key and default with a getter and setter. Most pairs are
 * instantiated from a member pointer and the hotkey pairs from a slot index. A setter that rejects
 * an out-of-range value makes LoadFields fall back to the row's default. Each table is built once,
 * on first call, and returned as a span over storage that lives until exit. StagedEnv keeps at
 * most one staged file and refuses every other kind of write.
 */
#include "settings/option_table.h"

#include <array>
#include <limits>

namespace sb::settings {
namespace {

// Accessors of plain members, one instance per member.
template <auto Member, class Record>
IniValue Get(const Record& r) {
    // Wraps the member's value in the variant alternative of its own type, so bool, std::int32_t
    // and std::string members each map to one alternative.
    return IniValue(r.*Member);
}
template <auto Member, class Record>
bool Set(Record& r, const IniValue& v) {
    using T = std::remove_reference_t<decltype(r.*Member)>;
    // std::get throws std::bad_variant_access if v holds another kind, so each row's fallback must
    // hold exactly the member's type; LoadFields reads every key as the kind of that fallback.
    r.*Member = std::get<T>(v);
    // Plain members accept any value of the right kind.
    return true;
}

template <auto Member, class Record>
constexpr IniField<Record> Plain(std::string_view section, std::string_view key, IniValue fallback) {
    return {section, key, std::move(fallback), &Get<Member, Record>, &Set<Member, Record>};
}

// The hotkey accessors are templated on the slot because IniField's get and set are plain function
// pointers and cannot carry the slot as state.
template <int Slot>
IniValue GetModifiers(const Options& o) {
    return IniValue(o.GlobalHotkeys[Slot].Modifiers);
}
template <int Slot>
bool SetModifiers(Options& o, const IniValue& v) {
    o.GlobalHotkeys[Slot].Modifiers = std::get<std::int32_t>(v);
    return true;
}
template <int Slot>
IniValue GetKey(const Options& o) {
    // Widened because IniValue has no 16-bit alternative; every uint16_t fits in std::int32_t.
    return IniValue(static_cast<std::int32_t>(o.GlobalHotkeys[Slot].VirtualKey));
}
// Virtual-key codes are 16 bits; anything else is a damaged value.
template <int Slot>
bool SetKey(Options& o, const IniValue& v) {
    const std::int32_t k = std::get<std::int32_t>(v);
    // Example: a stored 70000 fails here and the member is left untouched; LoadFields then applies
    // the row's fallback key code.
    if (k < 0 || k > std::numeric_limits<std::uint16_t>::max()) return false;
    o.GlobalHotkeys[Slot].VirtualKey = static_cast<std::uint16_t>(k);
    return true;
}

constexpr std::string_view kOption = "Option";
constexpr std::string_view kMenu = "Menu";
constexpr std::string_view kWinState = "WinState";

template <int Slot>
std::array<IniField<Options>, 2> HotkeyFields(std::int32_t modifiers, std::int32_t key) {
    // The key names are static per Slot because IniField keeps only string_views; a local
    // std::string would leave the rows pointing at freed memory. Slot 2 yields the keys Shiftkey2
    // and Key2.
    static const std::string shiftKey = "Shiftkey" + std::to_string(Slot);
    static const std::string keyKey = "Key" + std::to_string(Slot);
    return {{{kOption, shiftKey, modifiers, &GetModifiers<Slot>, &SetModifiers<Slot>},
             {kOption, keyKey, key, &GetKey<Slot>, &SetKey<Slot>}}};
}

}  // namespace

std::span<const IniField<Options>> OptionFields() {
    static const std::array<IniField<Options>, 13> fields = [] {
        // Slots 0 and 1 default to modifier 2 (Ctrl in GlobalHotkey's legend) with key codes 81
        // and 80. Slots 2 and 3 default to -1 and 0, meaning no hotkey. These values must stay in
        // step with the Options initialiser.
        const auto h0 = HotkeyFields<0>(2, 81);
        const auto h1 = HotkeyFields<1>(2, 80);
        const auto h2 = HotkeyFields<2>(-1, 0);
        const auto h3 = HotkeyFields<3>(-1, 0);
        // Five plain rows plus four two-row hotkey slots make the 13 entries; the size is written
        // twice and both must change together.
        return std::array<IniField<Options>, 13>{{
            Plain<&Options::SaveWinState, Options>(kOption, "SaveWinState", false),
            Plain<&Options::CapturePlay, Options>(kOption, "CapturePlay", false),
            Plain<&Options::CaptureWav, Options>(kOption, "CaptureWav", std::string("None")),
            Plain<&Options::DisablePlay, Options>(kOption, "DisablePlay", false),
            Plain<&Options::DisableWav, Options>(kOption, "DisableWav", std::string("Default")),
            h0[0],
            h0[1],
            h1[0],
            h1[1],
            h2[0],
            h2[1],
            h3[0],
            h3[1],
        }};
    }();
    // The lambda runs only on the first call, because this is the initialisation of a
    // function-local static.
    return fields;
}

std::span<const IniField<Options>> MenuFields() {
    // Each default here must match the member initialiser in Options, which is what a
    // default-constructed Options already holds.
    static const std::array<IniField<Options>, 4> fields{{
        Plain<&Options::MenuMoveDownClip1, Options>(kMenu, "MoveDownClip1", std::string("      Ctrl + =  ")),
        Plain<&Options::MenuMoveUp1, Options>(kMenu, "MoveUp1", std::string("    Ctrl + - ")),
        Plain<&Options::MenuDisable1, Options>(kMenu, "Disable1", std::string("            Ctrl + Q")),
        Plain<&Options::MenuShow1, Options>(kMenu, "Show1", std::string("      Ctrl + W")),
    }};
    return fields;
}

std::span<const IniField<Options>> LinkFields() {
    // These rows are only read; no save in options.cpp passes them to WriteFields.
    static const std::array<IniField<Options>, 2> fields{{
        Plain<&Options::WebSiteAddress, Options>("Links", "WebSite", std::string("https://scrapbinder.org/")),
        Plain<&Options::SupportAddress, Options>("Links", "Support", std::string("support@scrapbinder.org")),
    }};
    return fields;
}

namespace {
// At least 1 MB: a smaller limit would refuse ordinary copies.
bool SetMaxClipMB(Options& o, const IniValue& v) {
    // Example: MaxClipMB=0 in the file fails here, and LoadFields then stores the default 64; no
    // upper bound is checked.
    const std::int32_t mb = std::get<std::int32_t>(v);
    if (mb < 1) return false;
    o.MaxClipMB = mb;
    return true;
}
}  // namespace

std::span<const IniField<Options>> CaptureFields() {
    static const std::array<IniField<Options>, 1> fields{{
        {"Capture", "MaxClipMB", std::int32_t{64}, &Get<&Options::MaxClipMB, Options>, &SetMaxClipMB},
    }};
    return fields;
}

std::span<const IniField<WindowState>> WindowStateFields() {
    static const std::array<IniField<WindowState>, 6> fields{{
        Plain<&WindowState::Form1Width, WindowState>(kWinState, "Form1Width", std::int32_t{744}),
        Plain<&WindowState::Form1Height, WindowState>(kWinState, "Form1Height", std::int32_t{528}),
        Plain<&WindowState::Form1Top, WindowState>(kWinState, "Form1Top", std::int32_t{44}),
        Plain<&WindowState::Form1Left, WindowState>(kWinState, "Form1Left", std::int32_t{38}),
        Plain<&WindowState::TreeViewWidth, WindowState>(kWinState, "TreeViewWidth", std::int32_t{121}),
        Plain<&WindowState::AutoGrabOn1, WindowState>(kWinState, "AutoGrabOn1", true),
    }};
    return fields;
}

// --- StagedEnv ---------------------------------------------------------------------------

namespace detail {

// Every write except ReplaceFileAtomically ends here, so nothing reaches the disk while
// WriteIniAtOnce is staging.
store::Status StagedEnv::Refused(const fs::path& p) {
    return store::Status::Error("Cannot change \"" + p.string() + "\" while the option file is being written.");
}

std::optional<std::uint64_t> StagedEnv::FileSize(const fs::path& p) {
    // Before the first staged write path_ is empty, so every read goes to base_. Afterwards, reads
    // of the staged path see the new bytes, so the IniFile reads back what it wrote.
    if (!path_.empty() && p == path_) return bytes_.size();
    return base_.FileSize(p);
}
bool StagedEnv::FileExists(const fs::path& p) { return (!path_.empty() && p == path_) || base_.FileExists(p); }
std::optional<std::string> StagedEnv::ReadWholeFile(const fs::path& p) {
    if (!path_.empty() && p == path_) return bytes_;
    return base_.ReadWholeFile(p);
}
bool StagedEnv::ReadAtInto(const fs::path& p, std::uint64_t offset, std::uint64_t length, std::string& out) {
    if (!path_.empty() && p == path_) {
        // An offset at or past the end gives an empty string and still reports success; substr
        // clips a length that runs past the end.
        out = offset < bytes_.size() ? bytes_.substr(offset, length) : std::string();
        return true;
    }
    return base_.ReadAtInto(p, offset, length, out);
}
std::optional<std::vector<std::string>> StagedEnv::ListDirectory(const fs::path& dir) {
    // Listings pass straight through, so the staged file is not added even when it does not yet
    // exist on disk.
    return base_.ListDirectory(dir);
}
store::Status StagedEnv::ReplaceFileAtomically(const fs::path& p, std::string_view bytes) {
    // Only the one file is staged; a write to another would not be atomic
    // with it.
    if (!path_.empty() && p != path_) return Refused(p);
    // A second replacement of the same path overwrites the staged bytes, so only the last version
    // reaches WriteIniAtOnce.
    path_ = p;
    bytes_ = std::string(bytes);
    return {};
}
// Every other write is refused. A writer that needs one of them makes the whole WriteIniAtOnce
// fail instead of touching the disk.
store::Status StagedEnv::AppendBytes(const fs::path& p, std::string_view, std::uint64_t*) { return Refused(p); }
store::Status StagedEnv::WriteAt(const fs::path& p, std::uint64_t, std::string_view) { return Refused(p); }
store::Status StagedEnv::CreateEmptyFile(const fs::path& p) { return Refused(p); }
store::Status StagedEnv::TruncateFile(const fs::path& p, std::uint64_t) { return Refused(p); }
store::Status StagedEnv::SyncFile(const fs::path& p) { return Refused(p); }
store::Status StagedEnv::RemoveFile(const fs::path& p) { return Refused(p); }
store::Status StagedEnv::RenameFile(const fs::path& from, const fs::path&) { return Refused(from); }
store::Status StagedEnv::CopyFile(const fs::path&, const fs::path& to) { return Refused(to); }
store::Status StagedEnv::CreateDirectories(const fs::path& dir) { return Refused(dir); }
store::Status StagedEnv::SyncDir(const fs::path& dir) { return Refused(dir); }

}  // namespace detail
}  // namespace sb::settings
