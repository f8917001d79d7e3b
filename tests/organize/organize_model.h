/*
 * Run pairs a Driver over a real data folder with an in-memory model of clips, categories and item
 * hotkey entries. Each Step draws a command from a seeded generator, carries it out through the
 * driver, then applies the same rules to the model. Go calls Check after every step; it compares
 * the category tree, the (clip, hotkey) rows of every view, each view's files and the saved hotkey
 * table with the model. SetHotkey keeps an outcome mismatch in disagreement_ for the next Check to
 * report. NoSyncEnv forwards file work to a base Env and skips only the syncs.
 */
#pragma once
// Long random sequences of organising commands against a small model of what
// must survive, with an invariant checker over the data folder after every
// step. Shared by the fixed-seed test and the long run (organize_model_run).
//
// The model knows each clip by its content ("clip#<id>", raw in the buffer),
// its picture bytes ("pic#<id>") and page bytes ("page#<id>"), and where its
// copies are: the history (filed under a category or not), a category, the
// trash or the search results. Only Empty Trash and Purge destroy copies.
// Item hotkeys: an armed entry always names a live record of its own clip,
// in the view the model says; it follows that record when it moves, and is
// disarmed only when that record goes to the trash or is destroyed, when
// its category is deleted, or when the user clears it.
#include "organize/model_driver.h"

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace sb::test::model {

namespace fs = std::filesystem;

// The POSIX Env without waiting for the disk: the sequences check what the
// commands leave in the files, not their durability (the fault-injection
// tests do that), and thousands of syncs would only make them slow.
class NoSyncEnv final : public store::Env {
public:
    // Only a reference is held, so the base Env must outlive this wrapper.
    explicit NoSyncEnv(store::Env& base) : base_(base) {}
    std::optional<std::uint64_t> FileSize(const fs::path& p) override { return base_.FileSize(p); }
    bool FileExists(const fs::path& p) override { return base_.FileExists(p); }
    std::optional<std::string> ReadWholeFile(const fs::path& p) override { return base_.ReadWholeFile(p); }
    bool ReadAtInto(const fs::path& p, std::uint64_t o, std::uint64_t n, std::string& out) override {
        return base_.ReadAtInto(p, o, n, out);
    }
    std::optional<std::vector<std::string>> ListDirectory(const fs::path& d) override { return base_.ListDirectory(d); }
    store::Status AppendBytes(const fs::path& p, std::string_view b, std::uint64_t* at) override {
        return base_.AppendBytes(p, b, at);
    }
    store::Status WriteAt(const fs::path& p, std::uint64_t o, std::string_view b) override {
        return base_.WriteAt(p, o, b);
    }
    store::Status ReplaceFileAtomically(const fs::path& p, std::string_view b) override {
        // The temp file sits beside the target. Any leftover from an earlier call is removed
        // first, so the append starts on an empty file rather than adding to old bytes. The rename
        // then puts the full contents in place at once.
        const fs::path temp = p.string() + ".model" + store::kTempSuffix;
        if (base_.FileExists(temp))
            if (store::Status s = base_.RemoveFile(temp); !s) return s;
        if (store::Status s = base_.AppendBytes(temp, b); !s) return s;
        return base_.RenameFile(temp, p);
    }
    store::Status CreateEmptyFile(const fs::path& p) override { return base_.CreateEmptyFile(p); }
    store::Status TruncateFile(const fs::path& p, std::uint64_t n) override { return base_.TruncateFile(p, n); }
    // Both sync calls report success without touching the disk.
    store::Status SyncFile(const fs::path&) override { return store::Status::Ok(); }
    store::Status RemoveFile(const fs::path& p) override { return base_.RemoveFile(p); }
    store::Status RenameFile(const fs::path& a, const fs::path& b) override { return base_.RenameFile(a, b); }
    store::Status CopyFile(const fs::path& a, const fs::path& b) override {
        // The whole source is read into memory and written through ReplaceFileAtomically, so the
        // destination is replaced by temp-and-rename; an unreadable source gives an error that
        // names it.
        const auto bytes = base_.ReadWholeFile(a);
        if (!bytes) return store::Status::Error("Cannot read \"" + a.string() + "\"");
        return ReplaceFileAtomically(b, *bytes);
    }
    store::Status CreateDirectories(const fs::path& d) override { return base_.CreateDirectories(d); }
    store::Status SyncDir(const fs::path&) override { return store::Status::Ok(); }

private:
    store::Env& base_;
};

enum class PlaceKind { History, Category, Trash, Search };

// The defaulted comparisons let Place serve as a std::map key in Check and be compared with ==.
// Non-category places keep category at -1, so any two history places compare equal.
struct Place {
    PlaceKind kind = PlaceKind::History;
    int category = -1;  // a category's id when kind is Category
    friend bool operator==(const Place&, const Place&) = default;
    friend auto operator<=>(const Place&, const Place&) = default;
};

struct Copy {
    Place place;
    int filedUnder = -1;  // a history copy filed under this category id
    // -1 means the copy's record carries no hotkey; otherwise it is an index into entries_.
    int hotkey = -1;      // the item hotkey entry its record carries
};

// An item hotkey entry: which clip it pastes and in which view the record it
// names lies. Entries are never removed, only disarmed.
struct Entry {
    // An entry's position in entries_ is its index in the saved hotkey table, and CheckHotkeys
    // compares the two by position.
    int clip = -1;
    Place place;
    bool armed = false;
    // Pick(6) yields 0..5, so the modifier is 0 or 1 and the key 0..2: for example, combo 5 is
    // modifier 1, key 2.
    int combo = 0;  // modifier * 3 + key
};

struct Clip {
    int id = 0;
    int kind = 0;  // store::ClipKind
    // A clip with no copies left is erased from clips_, and its id is not handed out again.
    std::vector<Copy> copies;
};

struct Category {
    // This id is the model's own and never reused, while the driver addresses categories by their
    // position in the list.
    int id = 0;
    std::string name;
};

// Names the random sequences choose from: the default, and names that differ
// only in case.
inline const std::vector<std::string> kNames = {"New Category", "Work", "work",    "WORK",
                                                "Mail",         "mail", "Deleted", "Tab\tName"};

// Letters are compared ignoring ASCII case, so "Work", "work" and "WORK" count as one name.
inline bool SameName(const std::string& a, const std::string& b) { return store::EqualsAsciiNoCase(a, b); }

class Run {
public:
    // The seed fixes every random choice, so a broken sequence can be replayed from the same seed
    // as long as the driver returns the same rows.
    Run(store::Env& env, const std::filesystem::path& root, std::uint32_t seed) : d_(env, root), rng_(seed) {}

    // Runs `steps` random commands; returns the first broken invariant (with
    // the steps that led there), or an empty string.
    std::string Go(int steps) {
        // Each step's description goes into log_ before the check, so a failure report ends with
        // the step that broke the invariant.
        for (int i = 0; i < steps; ++i) {
            const std::string what = Step();
            log_ += std::to_string(i) + ": " + what + "\n";
            if (std::string broken = Check(); !broken.empty()) return log_ + "BROKEN: " + broken;
        }
        return {};
    }

    Driver& driver() { return d_; }

private:
    // The result is uniform in [0, n-1]; every caller passes n of at least 1, guarding empty lists
    // first.
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

    // Exact-case match from a name to a category id, or -1; Restore uses it on the home names the
    // driver reports.
    int CategoryAt(const std::string& name) const {
        for (const auto& c : categories_)
            if (c.name == name) return c.id;
        return -1;
    }
    const Category* CategoryById(int id) const {
        for (const auto& c : categories_)
            if (c.id == id) return &c;
        return nullptr;
    }
    // The model's naming rule: not empty, not "Deleted" in any case, no control byte below 0x20
    // and no DEL, so "Tab\tName" is always refused. No other category may have the same name
    // ignoring case. Excluding `self` lets a category be renamed from "Work" to "WORK" when no
    // other category is some case of "work".
    bool NameAllowed(const std::string& name, int self) const {
        if (name.empty() || SameName(name, "Deleted")) return false;
        for (char ch : name)
            if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) return false;
        for (const auto& c : categories_)
            if (c.id != self && SameName(c.name, name)) return false;
        return true;
    }

    std::string Step() {
        // There are fifteen equal slots. Slots 0–2 capture, 6–7 drop and 11–12 reach the default,
        // Restore. Slots 9, 10 and 14 split between a rare and a common command; slot 14, for
        // example, clears all hotkeys one time in eight and otherwise sets one.
        switch (Pick(15)) {
        case 13: return SetHotkey();
        case 14: return Pick(8) == 0 ? ClearAllHotkeys() : SetHotkey();
        case 0:
        case 1:
        case 2: return Capture();
        case 3: return NewCategory();
        case 4: return Rename();
        case 5: return DeleteCategory();
        case 6:
        case 7: return Drop();
        case 8: return DeleteRows();
        case 9: return Pick(3) == 0 ? EmptyTrash() : Drop();
        case 10: return Pick(3) == 0 ? Purge() : Capture();
        default: return Restore();
        }
    }

    std::string Capture() {
        Clip c;
        c.id = nextClip_++;
        // The kind is one of four, chosen with equal chance.
        c.kind =
            std::array{store::ckText, store::ckRtf, store::ckBitmap, store::ckHtml}[static_cast<std::size_t>(Pick(4))];
        int filed = -1;
        // Picture clips are never filed. Other clips are filed half the time when a category
        // exists.
        if (c.kind != store::ckBitmap && !categories_.empty() && Pick(2) == 0)
            filed = categories_[static_cast<std::size_t>(Pick(static_cast<int>(categories_.size())))].id;
        // The driver takes the category by name; an empty name captures the clip unfiled.
        const std::string category = filed >= 0 ? CategoryById(filed)->name : std::string();
        d_.CaptureClip(c.id, c.kind, category);
        // A filed capture gives two copies: the history copy remembering its category, and one in
        // that category.
        c.copies.push_back({{PlaceKind::History, -1}, filed});
        if (filed >= 0) c.copies.push_back({{PlaceKind::Category, filed}, -1});
        clips_[c.id] = c;
        return "capture #" + std::to_string(c.id) + " kind " + std::to_string(c.kind) +
               (filed >= 0 ? " into " + category : "");
    }

    std::string NewCategory() {
        const std::string name = kNames[static_cast<std::size_t>(Pick(static_cast<int>(kNames.size())))];
        const bool ok = Pick(4) != 0;
        // ok false stands for a cancelled dialog, one time in four.
        const bool made = d_.NewCategory(name, ok);
        // The model adds a category only when the dialog was confirmed and the name passes its
        // rule. A disagreement is only marked in the log here; the tree comparison in Check is
        // what stops the run.
        const bool allowed = ok && NameAllowed(name, -1);
        if (allowed) categories_.push_back({nextCategory_++, name});
        return "new category \"" + name + "\"" + (ok ? "" : " (cancelled)") + (made ? " made" : " refused") +
               (made != allowed ? " [model disagrees]" : "");
    }

    std::string Rename() {
        if (categories_.empty()) return "rename: no category";
        const std::size_t k = static_cast<std::size_t>(Pick(static_cast<int>(categories_.size())));
        std::string name = kNames[static_cast<std::size_t>(Pick(static_cast<int>(kNames.size())))];
        if (Pick(3) == 0) {
            // A case-only rename.
            name = categories_[k].name;
            // Every letter's case is flipped, e.g. "Mail" becomes "mAIL"; NameAllowed ignores the
            // category's own name, so only a clash with another category refuses it.
            for (char& ch : name)
                ch = static_cast<char>(std::isupper(static_cast<unsigned char>(ch)) ? std::tolower(ch)
                                                                                    : std::toupper(ch));
        }
        const std::string old = categories_[k].name;
        // The driver takes the position k, which matches the model's order because Check keeps the
        // tree equal to categories_ in order.
        const bool done = d_.RenameCategory(k, name);
        const bool allowed = NameAllowed(name, categories_[k].id);
        if (allowed) categories_[k].name = name;
        return "rename \"" + old + "\" to \"" + name + "\"" + (done ? "" : " refused") +
               (done != allowed ? " [model disagrees]" : "");
    }

    std::string DeleteCategory() {
        if (categories_.empty()) return "delete category: none";
        const std::size_t k = static_cast<std::size_t>(Pick(static_cast<int>(categories_.size())));
        const int id = categories_[k].id;
        const std::string name = categories_[k].name;
        // The driver deletes the category and reports the ids of the clips it sent back to the
        // history, one per returned record.
        const std::vector<int> back = d_.DeleteCategory(k);
        categories_.erase(categories_.begin() + static_cast<std::ptrdiff_t>(k));
        // Entries naming records in the deleted category are disarmed, but they stay in entries_.
        for (Entry& e : entries_)
            if (e.place == Place{PlaceKind::Category, id}) e.armed = false;
        for (auto& [cid, clip] : clips_) {
            // elsewhere counts only history copies; a copy in another category or the trash does
            // not stop the return to history.
            bool elsewhere = false;
            for (const Copy& cp : clip.copies)
                if (cp.place.kind == PlaceKind::History) elsewhere = true;
            bool here = false;
            for (auto it = clip.copies.begin(); it != clip.copies.end();) {
                if (it->place.kind == PlaceKind::Category && it->place.category == id) {
                    here = true;
                    it = clip.copies.erase(it);
                } else {
                    // A history copy filed under the deleted category stops being filed, so
                    // FiledNow and Purge no longer treat it as filed.
                    if (it->filedUnder == id) it->filedUnder = -1;
                    ++it;
                }
            }
            // A clip kept only there goes back to the history. A picture clip
            // whose picture was copied under a new number on the way (through
            // the trash) is a clip of its own: it may go back too.
            const auto returned = std::count(back.begin(), back.end(), cid);
            // For a picture clip held here, expect as many history copies as the driver reported
            // for it. Otherwise expect one copy only when the clip was here and had no history
            // copy. For example, a text clip held only in this category returns once, while one
            // already in the history gains nothing.
            const auto copies = clip.kind == store::ckBitmap && here ? returned : here && !elsewhere ? 1 : 0;
            for (auto n = 0; n < copies; ++n) clip.copies.push_back({{PlaceKind::History, -1}, -1});
            // This reaches only a picture clip that was here with no history copy and no reported
            // return; it still gets one history copy.
            if (here && !elsewhere && copies == 0) clip.copies.push_back({{PlaceKind::History, -1}, -1});
        }
        return "delete category \"" + name + "\"";
    }

    // The live rows of a place.
    std::vector<Row> Rows(const Place& p) { return d_.LiveRows(ViewOf(p)); }

    // A category place gets its name and position from categories_. An id no longer in the list
    // leaves both at View's defaults.
    View ViewOf(const Place& p) const {
        View v;
        v.role = p.kind == PlaceKind::History    ? store::ViewRole::History
                 : p.kind == PlaceKind::Category ? store::ViewRole::Category
                 : p.kind == PlaceKind::Trash    ? store::ViewRole::Trash
                                                 : store::ViewRole::SearchResults;
        if (p.kind == PlaceKind::Category) {
            for (std::size_t k = 0; k < categories_.size(); ++k)
                if (categories_[k].id == p.category) {
                    v.categoryName = categories_[k].name;
                    v.categoryPlace = static_cast<int>(k);
                }
        }
        return v;
    }

    Place RandomPlace() {
        // Slots 0–2 are history, trash and search, and slot 3 is history again, so the history is
        // drawn twice as often. With two categories n is 6, and i of 4 or 5 picks the first or
        // second category.
        const int n = 4 + static_cast<int>(categories_.size());
        const int i = Pick(n);
        if (i == 0) return {PlaceKind::History, -1};
        if (i == 1) return {PlaceKind::Trash, -1};
        if (i == 2) return {PlaceKind::Search, -1};
        if (categories_.empty() || i == 3) return {PlaceKind::History, -1};
        return {PlaceKind::Category, categories_[static_cast<std::size_t>(i - 4)].id};
    }

    std::vector<Row> PickRows(const Place& from) {
        // Each live row is kept with a chance of one in three, so the result may be empty.
        auto rows = Rows(from);
        std::vector<Row> out;
        for (const auto& r : rows)
            if (Pick(3) == 0) out.push_back(r);
        return out;
    }

    // A copy counts as filed only while its category still exists.
    bool FiledNow(const Copy& c) const { return c.filedUnder >= 0 && CategoryById(c.filedUnder); }

    // Removes one copy of clip `id` at `from` whose record carries `hotkey`;
    // returns it.
    std::optional<Copy> TakeCopy(int id, int hotkey, const Place& from) {
        // The first matching copy is removed. Drop and DeleteRows dereference the result, relying
        // on each driver row having a model copy, as the previous Check established.
        auto& copies = clips_[id].copies;
        for (auto it = copies.begin(); it != copies.end(); ++it)
            if (it->place == from && it->hotkey == hotkey) {
                Copy c = *it;
                copies.erase(it);
                return c;
            }
        return std::nullopt;
    }

    std::string Drop() {
        const Place from = RandomPlace();
        const Place to = RandomPlace();
        // A drop onto the history, or onto the place it came from, is not sent to the driver at
        // all.
        if (to.kind == PlaceKind::History || to == from) return "drop: refused target";
        const auto rows = PickRows(from);
        if (rows.empty()) return "drop: no rows";
        std::vector<std::int64_t> positions;
        for (const Row& r : rows) positions.push_back(r.pos);
        std::vector<int> named;
        // Named entries are worked out before the drop, because NamedEntry may read the saved
        // hotkey table, which the drop can change.
        for (const Row& r : rows) named.push_back(NamedEntry(r, from));
        d_.Drop(ViewOf(from), positions, ViewOf(to));
        std::ostringstream what;
        what << "drop " << rows.size() << " row(s) from " << Describe(from) << " to " << Describe(to);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const Row& r = rows[i];
            Copy c = *TakeCopy(r.id, r.hotkey, from);
            // No copy appears at the target in this case either; the model expects the driver to
            // leave the row untouched.
            if (from.kind == PlaceKind::History && FiledNow(c) && to.kind != PlaceKind::Trash) {
                clips_[r.id].copies.push_back(c);  // a filed history clip stays
                continue;
            }
            // Dropping into the search results adds a copy and keeps the original where it was.
            if (to.kind == PlaceKind::Search) clips_[r.id].copies.push_back(c);  // a copy
            // The new copy carries the same hotkey index as the dropped record.
            clips_[r.id].copies.push_back({to, -1, r.hotkey});
            if (named[i] >= 0) {
                // The entry follows the record it names; the trash keeps no hotkeys.
                if (to.kind == PlaceKind::Trash)
                    entries_[static_cast<std::size_t>(named[i])].armed = false;
                else if (to.kind != PlaceKind::Search)
                    entries_[static_cast<std::size_t>(named[i])].place = to;
            }
            what << " #" << r.id << (r.hotkey >= 0 ? "(h" + std::to_string(r.hotkey) + ")" : "");
        }
        return what.str();
    }

    std::string DeleteRows() {
        Place from = RandomPlace();
        // Search results are never deleted from; the trash is used instead. Rows deleted from the
        // trash get a fresh trash copy, so the model expects them to stay there.
        if (from.kind == PlaceKind::Search) from = {PlaceKind::Trash, -1};
        const auto rows = PickRows(from);
        if (rows.empty()) return "delete: no rows";
        std::vector<std::int64_t> positions;
        for (const Row& r : rows) positions.push_back(r.pos);
        std::vector<int> named;
        for (const Row& r : rows) named.push_back(NamedEntry(r, from));
        d_.DeleteRows(ViewOf(from), positions);
        std::ostringstream what;
        what << "delete " << rows.size() << " row(s) of " << Describe(from);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const Row& r = rows[i];
            Copy c = *TakeCopy(r.id, r.hotkey, from);
            // A filed history row survives the delete unchanged, as in Drop.
            if (from.kind == PlaceKind::History && FiledNow(c)) {
                clips_[r.id].copies.push_back(c);
                continue;
            }
            clips_[r.id].copies.push_back({{PlaceKind::Trash, -1}, -1, r.hotkey});
            if (named[i] >= 0) entries_[static_cast<std::size_t>(named[i])].armed = false;
            what << " #" << r.id << (r.hotkey >= 0 ? "(h" + std::to_string(r.hotkey) + ")" : "");
        }
        return what.str();
    }

    std::string EmptyTrash() {
        // Every trash copy is destroyed. Clips left with no copy at all are forgotten, and entries
        // pointing at them were already disarmed when they went to the trash.
        d_.EmptyTrash();
        for (auto& [id, clip] : clips_)
            std::erase_if(clip.copies, [](const Copy& c) { return c.place.kind == PlaceKind::Trash; });
        std::erase_if(clips_, [](const auto& kv) { return kv.second.copies.empty(); });
        return "empty trash";
    }

    std::string Purge() {
        // Entries naming a filed history record go with it.
        const store::ItemHotkeyTable saved = d_.SavedHotkeys();
        const organize::FiledLines filed = d_.Filed();
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            Entry& e = entries_[i];
            if (!e.armed || e.place.kind != PlaceKind::History || i >= saved.size()) continue;
            const auto record = d_.RecordOfEntry(saved[i]);
            if (record && filed.Files(record->CategoryIndex)) e.armed = false;
        }
        d_.Purge();
        // The model then drops each history copy that is still filed, the same copies whose
        // records the purge removed.
        for (auto& [id, clip] : clips_)
            std::erase_if(clip.copies,
                          [&](const Copy& c) { return c.place.kind == PlaceKind::History && FiledNow(c); });
        std::erase_if(clips_, [](const auto& kv) { return kv.second.copies.empty(); });
        return "purge";
    }

    std::string Restore() {
        // When nothing can be restored, the step becomes a Drop instead.
        if (!d_.CanRestore()) return Drop();
        const Place trash{PlaceKind::Trash, -1};
        const auto rows = PickRows(trash);
        if (rows.empty()) return "restore: no rows";
        std::vector<std::int64_t> positions;
        for (const Row& r : rows) positions.push_back(r.pos);
        // Where each goes: the category its record names when it still exists.
        std::vector<std::string> homes = d_.RestoreHomes(positions);
        // The homes are read before the restore, because they come from the records at these trash
        // positions. A home that is empty or names a category no longer present sends the clip to
        // the history.
        d_.Restore(positions);
        std::ostringstream what;
        what << "restore";
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const int id = rows[i].id;
            // The result is not needed: the trash copy is only removed, and its hotkey index is
            // already in rows[i]. Entries are not re-armed, since going to the trash disarmed
            // them.
            TakeCopy(id, rows[i].hotkey, trash);
            const int cat = homes[i].empty() ? -1 : CategoryAt(homes[i]);
            clips_[id].copies.push_back(cat >= 0 ? Copy{{PlaceKind::Category, cat}, -1, rows[i].hotkey}
                                                 : Copy{{PlaceKind::History, -1}, -1, rows[i].hotkey});
            what << " #" << id << (cat >= 0 ? " to " + homes[i] : " to history");
        }
        return what.str();
    }

    // The armed entry that names row `r` of `from`, or -1. Among copies the
    // model cannot tell apart (one clip twice in a view, carrying the same
    // entry) the saved entry's record number says which one it names.
    int NamedEntry(const Row& r, const Place& from) {
        // An index outside entries_, a disarmed entry, another clip or another view means the row
        // names no entry.
        if (r.hotkey < 0 || static_cast<std::size_t>(r.hotkey) >= entries_.size()) return -1;
        const Entry& e = entries_[static_cast<std::size_t>(r.hotkey)];
        if (!e.armed || e.clip != r.id || !(e.place == from)) return -1;
        int alike = 0;
        for (const Copy& c : clips_[r.id].copies)
            if (c.place == from && c.hotkey == r.hotkey) ++alike;
        // If one clip sits twice in the same view carrying the same entry, the saved record number
        // decides. For example, clip 3 appears twice in the history with h2, and only the row
        // whose pos equals saved[2].RecordNumber is named.
        if (alike <= 1) return r.hotkey;
        const store::ItemHotkeyTable saved = d_.SavedHotkeys();
        return static_cast<std::size_t>(r.hotkey) < saved.size() &&
                       saved[static_cast<std::size_t>(r.hotkey)].RecordNumber == r.pos
                   ? r.hotkey
                   : -1;
    }

    // OK on the Item Manager's hotkey page for a row of the history or a
    // category: set (or change) its hotkey, or clear it.
    std::string SetHotkey() {
        // The row comes from the history, or half the time from a random category when any exist.
        // A tick is given four times in five.
        Place at{PlaceKind::History, -1};
        if (!categories_.empty() && Pick(2) == 0)
            at = {PlaceKind::Category,
                  categories_[static_cast<std::size_t>(Pick(static_cast<int>(categories_.size())))].id};
        const auto rows = Rows(at);
        if (rows.empty()) return "hotkey: no rows";
        const Row r = rows[static_cast<std::size_t>(Pick(static_cast<int>(rows.size())))];
        const bool ticked = Pick(5) != 0;
        const int combo = Pick(6);
        // combo / 3 is the modifier and combo % 3 the key, so combo 4 sends modifier 1, key 1.
        const paste::ItemHotkeyOutcome outcome = d_.SetHotkey(ViewOf(at), r.pos, ticked, combo / 3, combo % 3);

        // own means the row already carries an index that exists in entries_, so the page edits
        // that entry rather than adding one.
        const bool own = r.hotkey >= 0 && r.hotkey <= store::kMaxItemHotkeyIndex &&
                         static_cast<std::size_t>(r.hotkey) < entries_.size();
        paste::ItemHotkeyOutcome expected = paste::ItemHotkeyOutcome::Unchanged;
        int carries = r.hotkey;
        if (!ticked) {
            // Unticking an unarmed or absent entry is expected to change nothing (Unchanged).
            if (own && entries_[static_cast<std::size_t>(r.hotkey)].armed) {
                entries_[static_cast<std::size_t>(r.hotkey)].armed = false;
                carries = -1;
                expected = paste::ItemHotkeyOutcome::Cleared;
            }
        } else {
            bool duplicate = false;
            // The row's own entry is left out, so setting the same combo again on the same row
            // counts as Set, not Duplicate.
            for (std::size_t i = 0; i < entries_.size(); ++i)
                if (!(own && i == static_cast<std::size_t>(r.hotkey)) && entries_[i].armed &&
                    entries_[i].combo == combo)
                    duplicate = true;
            if (duplicate) {
                expected = paste::ItemHotkeyOutcome::Duplicate;
            } else if (own) {
                entries_[static_cast<std::size_t>(r.hotkey)] = {r.id, at, true, combo};
                expected = paste::ItemHotkeyOutcome::Set;
            } else if (entries_.size() > static_cast<std::size_t>(store::kMaxItemHotkeyIndex)) {
                expected = paste::ItemHotkeyOutcome::Full;
            } else {
                // A new entry takes the next index: with three entries, the row now carries h3.
                carries = static_cast<int>(entries_.size());
                entries_.push_back({r.id, at, true, combo});
                expected = paste::ItemHotkeyOutcome::Set;
            }
        }
        // When the index the row carries changes, its model copy is updated to match: a new index,
        // or -1 once cleared.
        if (carries != r.hotkey) {
            Copy c = *TakeCopy(r.id, r.hotkey, at);
            c.hotkey = carries;
            clips_[r.id].copies.push_back(c);
        }
        // The mismatch is kept for Check rather than returned, so the step is still logged before
        // the run stops.
        if (outcome != expected) disagreement_ = "the Item Manager's outcome differs from the model's";
        return std::string(ticked ? "set hotkey " + std::to_string(combo) : "clear hotkey") + " on #" +
               std::to_string(r.id) + " in " + Describe(at) + " -> h" + std::to_string(carries);
    }

    std::string ClearAllHotkeys() {
        d_.ClearAllHotkeys();
        // Entries are only disarmed, so the table keeps its size, which CheckHotkeys compares.
        for (Entry& e : entries_) e.armed = false;
        return "clear all hotkeys";
    }

    std::string Describe(const Place& p) const {
        switch (p.kind) {
        case PlaceKind::History: return "history";
        case PlaceKind::Trash: return "trash";
        case PlaceKind::Search: return "search";
        default: {
            const Category* c = CategoryById(p.category);
            // A category that has been deleted shows as "(gone id)", which still helps in Copies
            // output.
            return "category \"" + (c ? c->name : "(gone " + std::to_string(p.category) + ")") + "\"";
        }
        }
    }

    // --- the invariants ---------------------------------------------------------------
    std::string Check() {
        // The tree shows exactly the model's categories, in order.
        std::vector<std::string> names;
        // The tree is checked first because ViewOf takes category positions from categories_, so
        // the later view checks assume the order matches.
        for (const auto& c : categories_) names.push_back(c.name);
        const std::vector<std::string> shown = d_.TreeCategories();
        if (shown != names) return "the tree shows " + Join(shown) + ", the model " + Join(names);
        // Every copy is where the model says, with its picture and page.
        if (!disagreement_.empty()) return disagreement_;
        // Each place maps to a multiset of (clip id, hotkey) pairs, so the same clip appearing
        // twice must appear twice in the driver as well.
        std::map<Place, std::multiset<std::pair<int, int>>> expected;
        for (const auto& [id, clip] : clips_)
            for (const Copy& c : clip.copies) expected[c.place].insert({id, c.hotkey});
        std::vector<Place> places = {{PlaceKind::History, -1}, {PlaceKind::Trash, -1}, {PlaceKind::Search, -1}};
        for (const auto& c : categories_) places.push_back({PlaceKind::Category, c.id});
        for (const Place& p : places) {
            std::multiset<std::pair<int, int>> found;
            for (const Row& r : Rows(p)) found.insert({r.id, r.hotkey});
            // operator[] inserts an empty set for a place with no model copies, so an empty view
            // matches.
            const auto& want = expected[p];
            if (found != want) {
                const auto name = [](const std::pair<int, int>& k) {
                    return " #" + std::to_string(k.first) +
                           (k.second >= 0 ? "(h" + std::to_string(k.second) + ")" : "");
                };
                std::string missing, extra;
                // missing lists the pairs the driver shows fewer times than the model; extra lists
                // the reverse, and each extra clip's model copies are added to help find where it
                // should be.
                for (const auto& k : want)
                    if (found.count(k) < want.count(k)) missing += name(k);
                for (const auto& k : found)
                    if (want.count(k) < found.count(k)) extra += name(k);
                std::string where;
                for (const auto& k : found)
                    if (want.count(k) < found.count(k)) where += name(k) + " is in " + Copies(k.first) + ";";
                return Describe(p) + " lists wrong clips; missing:" + missing + " unexpected:" + extra + where;
            }
            // Beyond the rows, the driver checks each view's files for the pictures and pages of
            // the listed clips.
            if (std::string bad = d_.CheckFiles(ViewOf(p)); !bad.empty()) return Describe(p) + ": " + bad;
        }
        return CheckHotkeys();
    }

    // Every armed entry names a live record of its own clip in the view the
    // model says, and only the model's entries are armed.
    std::string CheckHotkeys() {
        // A ModifierIndex of 0 or more means armed. Every armed entry must match the model's combo
        // and the node of its view. Its record must carry index i and paste the model's clip.
        const store::ItemHotkeyTable saved = d_.SavedHotkeys();
        if (saved.size() != entries_.size())
            return "Hotkey.dat has " + std::to_string(saved.size()) + " entries, the model " +
                   std::to_string(entries_.size());
        for (std::size_t i = 0; i < saved.size(); ++i) {
            const store::ItemHotkey& s = saved[i];
            const Entry& e = entries_[i];
            const std::string which = "hotkey entry " + std::to_string(i) + " (clip #" + std::to_string(e.clip) + ")";
            if ((s.ModifierIndex >= 0) != e.armed)
                return which + (e.armed ? " lost its hotkey" : " is armed, the model says it is not");
            if (!e.armed) continue;
            if (s.ModifierIndex * 3 + s.KeyIndex != e.combo) return which + " has another key";
            const View v = ViewOf(e.place);
            // The node index and level come from the same view the model gives for the entry's
            // place, so an entry that did not follow its record's move shows up here.
            const organize::NodePlace node = Driver::PlaceOf(v);
            if (static_cast<int>(s.NodeIndex) != node.index || static_cast<int>(s.NodeLevel) != node.level)
                return which + " names node (" + std::to_string(s.NodeIndex) + "," + std::to_string(s.NodeLevel) +
                       "), the model " + Describe(e.place);
            const auto record = d_.RecordOfEntry(s);
            if (!record || !paste::RecordCarriesItemHotkey(*record, static_cast<std::int32_t>(i)))
                return which + " names record " + std::to_string(s.RecordNumber) + " of " + Describe(e.place) +
                       ", which does not carry it";
            if (d_.ClipOf(*record) != e.clip) return which + " would paste clip #" + std::to_string(d_.ClipOf(*record));
        }
        return {};
    }

    std::string Copies(int id) const {
        // The clip's model copies, for diagnostics; an erased clip shows as "(nowhere)".
        const auto it = clips_.find(id);
        if (it == clips_.end()) return "(nowhere)";
        std::string out;
        for (const Copy& c : it->second.copies)
            out += " " + Describe(c.place) + (c.filedUnder >= 0 ? "(filed " + std::to_string(c.filedUnder) + ")" : "");
        return out;
    }

    static std::string Join(const std::vector<std::string>& v) {
        // Each name is quoted and followed by a space, e.g. ["Work" "Mail" ].
        std::string s = "[";
        for (const auto& x : v) s += "\"" + x + "\" ";
        return s + "]";
    }

    // d_ is declared before rng_ and so is built first; the constructor's initializer list follows
    // that order.
    Driver d_;
    std::mt19937 rng_;
    // Keyed by clip id, so Check and the erase passes walk the clips in id order.
    std::map<int, Clip> clips_;
    std::vector<Category> categories_;
    int nextClip_ = 0;
    int nextCategory_ = 0;
    // Indexed by hotkey index; entries are appended and disarmed but never removed, so the size
    // only grows.
    std::vector<Entry> entries_;
    // Once set, this is never cleared, so every later Check would report it; the run stops at the
    // first.
    std::string disagreement_;
    std::string log_;
};

}  // namespace sb::test::model
