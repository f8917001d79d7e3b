#pragma once
// Every key of "option.ini" as one typed row: its section, its key, its
// default and where its value lives in the settings. Loading and saving walk
// these rows, so a key is named in exactly one place.
#include "settings/options.h"
#include "store/env.h"
#include "store/ini_file.h"
#include "store/status.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace sb::settings {

// The three kinds of value the file holds: booleans are written "1"/"0" and
// read as integers (anything but 0 is true), integers in decimal.
using IniValue = std::variant<bool, std::int32_t, std::string>;

template <class Record>
struct IniField {
    std::string_view section;
    std::string_view key;
    IniValue fallback;  // also gives the key's kind
    IniValue (*get)(const Record&);
    // Takes a value of the key's kind; false when the value is out of the
    // setting's range (the caller then keeps the default).
    bool (*set)(Record&, const IniValue&);
};

// The rows of the three sections. Section "Option" and section "Menu" are
// written by the Option dialog's OK, section "WinState" at exit.
std::span<const IniField<Options>> OptionFields();
std::span<const IniField<Options>> MenuFields();
std::span<const IniField<WindowState>> WindowStateFields();
// Section "Links", read at start-up and never written by the program.
std::span<const IniField<Options>> LinkFields();
// Section "Capture", read at start-up and never written by the program.
std::span<const IniField<Options>> CaptureFields();

// Reads every field into `record`; a missing or damaged value takes the
// field's default.
template <class Record>
void LoadFields(const store::IniFile& ini, std::span<const IniField<Record>> fields, Record& record) {
    for (const IniField<Record>& f : fields) {
        IniValue v;
        if (std::holds_alternative<bool>(f.fallback)) {
            v = ini.ReadBool(f.section, f.key, std::get<bool>(f.fallback));
        } else if (std::holds_alternative<std::int32_t>(f.fallback)) {
            v = ini.ReadInteger(f.section, f.key, std::get<std::int32_t>(f.fallback));
        } else {
            v = ini.ReadString(f.section, f.key, std::get<std::string>(f.fallback));
        }
        if (!f.set(record, v)) f.set(record, f.fallback);
    }
}

// Writes every field of `record` into `ini` (in memory or on disk, as the
// IniFile's Env does it); stops at the first failure.
template <class Record>
store::Status WriteFields(store::IniFile& ini, std::span<const IniField<Record>> fields, const Record& record) {
    for (const IniField<Record>& f : fields) {
        const IniValue v = f.get(record);
        store::Status s;
        if (const bool* b = std::get_if<bool>(&v)) {
            s = ini.WriteBool(f.section, f.key, *b);
        } else if (const std::int32_t* i = std::get_if<std::int32_t>(&v)) {
            s = ini.WriteInteger(f.section, f.key, *i);
        } else {
            s = ini.WriteString(f.section, f.key, std::get<std::string>(v));
        }
        if (!s) return s;
    }
    return {};
}

// Several keys written as one change: `write` gets an IniFile whose writes
// are collected in memory, and the file is then replaced once, atomically.
// Either every key lands or the file stays as it was; every other line of
// the file is kept.
template <class Write>
store::Status WriteIniAtOnce(store::Env& env, const std::filesystem::path& path, Write&& write);

// --- implementation of WriteIniAtOnce ---------------------------------------------------

namespace detail {
namespace fs = std::filesystem;
// An Env that keeps whole-file replacements in memory and answers reads of
// those files from there; everything else goes to the Env below it.
class StagedEnv final : public store::Env {
public:
    explicit StagedEnv(store::Env& base) : base_(base) {}
    // The file the staged writes went to (resolved as the IniFile resolved
    // it) and its new bytes; empty path when nothing was written.
    const std::filesystem::path& stagedPath() const { return path_; }
    const std::string& stagedBytes() const { return bytes_; }

    std::optional<std::uint64_t> FileSize(const fs::path& p) override;
    bool FileExists(const fs::path& p) override;
    std::optional<std::string> ReadWholeFile(const fs::path& p) override;
    bool ReadAtInto(const fs::path& p, std::uint64_t offset, std::uint64_t length, std::string& out) override;
    std::optional<std::vector<std::string>> ListDirectory(const fs::path& dir) override;
    store::Status AppendBytes(const fs::path& p, std::string_view bytes, std::uint64_t* landedAt) override;
    store::Status WriteAt(const fs::path& p, std::uint64_t offset, std::string_view bytes) override;
    store::Status ReplaceFileAtomically(const fs::path& p, std::string_view bytes) override;
    store::Status CreateEmptyFile(const fs::path& p) override;
    store::Status TruncateFile(const fs::path& p, std::uint64_t length) override;
    store::Status SyncFile(const fs::path& p) override;
    store::Status RemoveFile(const fs::path& p) override;
    store::Status RenameFile(const fs::path& from, const fs::path& to) override;
    store::Status CopyFile(const fs::path& from, const fs::path& to) override;
    store::Status CreateDirectories(const fs::path& dir) override;
    store::Status SyncDir(const fs::path& dir) override;

private:
    static store::Status Refused(const fs::path& p);
    store::Env& base_;
    fs::path path_;
    std::string bytes_;
};
}  // namespace detail

template <class Write>
store::Status WriteIniAtOnce(store::Env& env, const std::filesystem::path& path, Write&& write) {
    detail::StagedEnv staged(env);
    store::IniFile ini(staged, path);
    if (store::Status s = write(ini); !s) return s;
    if (staged.stagedPath().empty()) return {};
    return env.ReplaceFileAtomically(staged.stagedPath(), staged.stagedBytes());
}

}  // namespace sb::settings
