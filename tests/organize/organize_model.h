#pragma once
// Long random sequences of organising commands against a small model of what
// must survive, with an invariant checker over the data folder after every
// step. Shared by the fixed-seed test and the long run (organize_model_run).
//
// The model knows each clip by its content ("clip#<id>", raw in the buffer),
// its picture bytes ("pic#<id>") and page bytes ("page#<id>"), and where its
// copies are: the history (filed under a category or not), a category, the
// trash or the search results. Only Empty Trash and Purge destroy copies.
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
        const fs::path temp = p.string() + ".model" + store::kTempSuffix;
        if (base_.FileExists(temp))
            if (store::Status s = base_.RemoveFile(temp); !s) return s;
        if (store::Status s = base_.AppendBytes(temp, b); !s) return s;
        return base_.RenameFile(temp, p);
    }
    store::Status CreateEmptyFile(const fs::path& p) override { return base_.CreateEmptyFile(p); }
    store::Status TruncateFile(const fs::path& p, std::uint64_t n) override { return base_.TruncateFile(p, n); }
    store::Status SyncFile(const fs::path&) override { return store::Status::Ok(); }
    store::Status RemoveFile(const fs::path& p) override { return base_.RemoveFile(p); }
    store::Status RenameFile(const fs::path& a, const fs::path& b) override { return base_.RenameFile(a, b); }
    store::Status CopyFile(const fs::path& a, const fs::path& b) override {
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

struct Place {
    PlaceKind kind = PlaceKind::History;
    int category = -1;  // a category's id when kind is Category
    friend bool operator==(const Place&, const Place&) = default;
    friend auto operator<=>(const Place&, const Place&) = default;
};

struct Copy {
    Place place;
    int filedUnder = -1;  // a history copy filed under this category id
};

struct Clip {
    int id = 0;
    int kind = 0;  // store::ClipKind
    std::vector<Copy> copies;
};

struct Category {
    int id = 0;
    std::string name;
};

// Names the random sequences choose from: the default, and names that differ
// only in case.
inline const std::vector<std::string> kNames = {"New Category", "Work", "work",    "WORK",
                                                "Mail",         "mail", "Deleted", "Tab\tName"};

inline bool SameName(const std::string& a, const std::string& b) { return store::EqualsAsciiNoCase(a, b); }

class Run {
public:
    Run(store::Env& env, const std::filesystem::path& root, std::uint32_t seed) : d_(env, root), rng_(seed) {}

    // Runs `steps` random commands; returns the first broken invariant (with
    // the steps that led there), or an empty string.
    std::string Go(int steps) {
        for (int i = 0; i < steps; ++i) {
            const std::string what = Step();
            log_ += std::to_string(i) + ": " + what + "\n";
            if (std::string broken = Check(); !broken.empty()) return log_ + "BROKEN: " + broken;
        }
        return {};
    }

    Driver& driver() { return d_; }

private:
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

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
    bool NameAllowed(const std::string& name, int self) const {
        if (name.empty() || SameName(name, "Deleted")) return false;
        for (char ch : name)
            if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) return false;
        for (const auto& c : categories_)
            if (c.id != self && SameName(c.name, name)) return false;
        return true;
    }

    std::string Step() {
        switch (Pick(13)) {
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
        c.kind =
            std::array{store::ckText, store::ckRtf, store::ckBitmap, store::ckHtml}[static_cast<std::size_t>(Pick(4))];
        int filed = -1;
        if (c.kind != store::ckBitmap && !categories_.empty() && Pick(2) == 0)
            filed = categories_[static_cast<std::size_t>(Pick(static_cast<int>(categories_.size())))].id;
        const std::string category = filed >= 0 ? CategoryById(filed)->name : std::string();
        d_.CaptureClip(c.id, c.kind, category);
        c.copies.push_back({{PlaceKind::History, -1}, filed});
        if (filed >= 0) c.copies.push_back({{PlaceKind::Category, filed}, -1});
        clips_[c.id] = c;
        return "capture #" + std::to_string(c.id) + " kind " + std::to_string(c.kind) +
               (filed >= 0 ? " into " + category : "");
    }

    std::string NewCategory() {
        const std::string name = kNames[static_cast<std::size_t>(Pick(static_cast<int>(kNames.size())))];
        const bool ok = Pick(4) != 0;
        const bool made = d_.NewCategory(name, ok);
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
            for (char& ch : name)
                ch = static_cast<char>(std::isupper(static_cast<unsigned char>(ch)) ? std::tolower(ch)
                                                                                    : std::toupper(ch));
        }
        const std::string old = categories_[k].name;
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
        const std::vector<int> back = d_.DeleteCategory(k);
        categories_.erase(categories_.begin() + static_cast<std::ptrdiff_t>(k));
        for (auto& [cid, clip] : clips_) {
            bool elsewhere = false;
            for (const Copy& cp : clip.copies)
                if (cp.place.kind == PlaceKind::History) elsewhere = true;
            bool here = false;
            for (auto it = clip.copies.begin(); it != clip.copies.end();) {
                if (it->place.kind == PlaceKind::Category && it->place.category == id) {
                    here = true;
                    it = clip.copies.erase(it);
                } else {
                    if (it->filedUnder == id) it->filedUnder = -1;
                    ++it;
                }
            }
            // A clip kept only there goes back to the history. A picture clip
            // whose picture was copied under a new number on the way (through
            // the trash) is a clip of its own: it may go back too.
            const auto returned = std::count(back.begin(), back.end(), cid);
            const auto copies = clip.kind == store::ckBitmap && here ? returned : here && !elsewhere ? 1 : 0;
            for (auto n = 0; n < copies; ++n) clip.copies.push_back({{PlaceKind::History, -1}, -1});
            if (here && !elsewhere && copies == 0) clip.copies.push_back({{PlaceKind::History, -1}, -1});
        }
        return "delete category \"" + name + "\"";
    }

    // The view rows of a place, as (record number, clip id).
    std::vector<std::pair<std::int64_t, int>> Rows(const Place& p) { return d_.LiveRows(ViewOf(p)); }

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
        const int n = 4 + static_cast<int>(categories_.size());
        const int i = Pick(n);
        if (i == 0) return {PlaceKind::History, -1};
        if (i == 1) return {PlaceKind::Trash, -1};
        if (i == 2) return {PlaceKind::Search, -1};
        if (categories_.empty() || i == 3) return {PlaceKind::History, -1};
        return {PlaceKind::Category, categories_[static_cast<std::size_t>(i - 4)].id};
    }

    std::vector<std::pair<std::int64_t, int>> PickRows(const Place& from) {
        auto rows = Rows(from);
        std::vector<std::pair<std::int64_t, int>> out;
        for (const auto& r : rows)
            if (Pick(3) == 0) out.push_back(r);
        return out;
    }

    bool FiledNow(const Copy& c) const { return c.filedUnder >= 0 && CategoryById(c.filedUnder); }

    // Removes one copy of clip `id` at `from`; returns it.
    std::optional<Copy> TakeCopy(int id, const Place& from) {
        auto& copies = clips_[id].copies;
        for (auto it = copies.begin(); it != copies.end(); ++it)
            if (it->place == from) {
                Copy c = *it;
                copies.erase(it);
                return c;
            }
        return std::nullopt;
    }

    std::string Drop() {
        const Place from = RandomPlace();
        const Place to = RandomPlace();
        if (to.kind == PlaceKind::History || to == from) return "drop: refused target";
        const auto rows = PickRows(from);
        if (rows.empty()) return "drop: no rows";
        std::vector<std::int64_t> positions;
        for (const auto& [pos, id] : rows) positions.push_back(pos);
        d_.Drop(ViewOf(from), positions, ViewOf(to));
        std::ostringstream what;
        what << "drop " << rows.size() << " row(s) from " << Describe(from) << " to " << Describe(to);
        for (const auto& [pos, id] : rows) {
            Copy c = *TakeCopy(id, from);
            if (from.kind == PlaceKind::History && FiledNow(c) && to.kind != PlaceKind::Trash) {
                clips_[id].copies.push_back(c);  // a filed history clip stays
                continue;
            }
            if (to.kind == PlaceKind::Search) clips_[id].copies.push_back(c);  // a copy
            clips_[id].copies.push_back({to, -1});
            what << " #" << id;
        }
        return what.str();
    }

    std::string DeleteRows() {
        Place from = RandomPlace();
        if (from.kind == PlaceKind::Search) from = {PlaceKind::Trash, -1};
        const auto rows = PickRows(from);
        if (rows.empty()) return "delete: no rows";
        std::vector<std::int64_t> positions;
        for (const auto& [pos, id] : rows) positions.push_back(pos);
        d_.DeleteRows(ViewOf(from), positions);
        std::ostringstream what;
        what << "delete " << rows.size() << " row(s) of " << Describe(from);
        for (const auto& [pos, id] : rows) {
            Copy c = *TakeCopy(id, from);
            if (from.kind == PlaceKind::History && FiledNow(c)) {
                clips_[id].copies.push_back(c);
                continue;
            }
            clips_[id].copies.push_back({{PlaceKind::Trash, -1}, -1});
            what << " #" << id;
        }
        return what.str();
    }

    std::string EmptyTrash() {
        d_.EmptyTrash();
        for (auto& [id, clip] : clips_)
            std::erase_if(clip.copies, [](const Copy& c) { return c.place.kind == PlaceKind::Trash; });
        std::erase_if(clips_, [](const auto& kv) { return kv.second.copies.empty(); });
        return "empty trash";
    }

    std::string Purge() {
        d_.Purge();
        for (auto& [id, clip] : clips_)
            std::erase_if(clip.copies,
                          [&](const Copy& c) { return c.place.kind == PlaceKind::History && FiledNow(c); });
        std::erase_if(clips_, [](const auto& kv) { return kv.second.copies.empty(); });
        return "purge";
    }

    std::string Restore() {
        if (!d_.CanRestore()) return Drop();
        const Place trash{PlaceKind::Trash, -1};
        const auto rows = PickRows(trash);
        if (rows.empty()) return "restore: no rows";
        std::vector<std::int64_t> positions;
        for (const auto& [pos, id] : rows) positions.push_back(pos);
        // Where each goes: the category its record names when it still exists.
        std::vector<std::string> homes = d_.RestoreHomes(positions);
        d_.Restore(positions);
        std::ostringstream what;
        what << "restore";
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const int id = rows[i].second;
            TakeCopy(id, trash);
            const int cat = homes[i].empty() ? -1 : CategoryAt(homes[i]);
            clips_[id].copies.push_back(cat >= 0 ? Copy{{PlaceKind::Category, cat}, -1}
                                                 : Copy{{PlaceKind::History, -1}, -1});
            what << " #" << id << (cat >= 0 ? " to " + homes[i] : " to history");
        }
        return what.str();
    }

    std::string Describe(const Place& p) const {
        switch (p.kind) {
        case PlaceKind::History: return "history";
        case PlaceKind::Trash: return "trash";
        case PlaceKind::Search: return "search";
        default: {
            const Category* c = CategoryById(p.category);
            return "category \"" + (c ? c->name : "(gone " + std::to_string(p.category) + ")") + "\"";
        }
        }
    }

    // --- the invariants ---------------------------------------------------------------
    std::string Check() {
        // The tree shows exactly the model's categories, in order.
        std::vector<std::string> names;
        for (const auto& c : categories_) names.push_back(c.name);
        const std::vector<std::string> shown = d_.TreeCategories();
        if (shown != names) return "the tree shows " + Join(shown) + ", the model " + Join(names);
        // Every copy is where the model says, with its picture and page.
        std::map<Place, std::multiset<int>> expected;
        for (const auto& [id, clip] : clips_)
            for (const Copy& c : clip.copies) expected[c.place].insert(id);
        std::vector<Place> places = {{PlaceKind::History, -1}, {PlaceKind::Trash, -1}, {PlaceKind::Search, -1}};
        for (const auto& c : categories_) places.push_back({PlaceKind::Category, c.id});
        for (const Place& p : places) {
            std::multiset<int> found;
            for (const auto& [pos, id] : Rows(p)) found.insert(id);
            const auto& want = expected[p];
            if (found != want) {
                std::string missing, extra;
                for (int id : want)
                    if (found.count(id) < want.count(id)) missing += " #" + std::to_string(id);
                for (int id : found)
                    if (want.count(id) < found.count(id)) extra += " #" + std::to_string(id);
                std::string where;
                for (int id : found)
                    if (want.count(id) < found.count(id))
                        where += " #" + std::to_string(id) + " is in " + Copies(id) + ";";
                return Describe(p) + " lists wrong clips; missing:" + missing + " unexpected:" + extra + where;
            }
            if (std::string bad = d_.CheckFiles(ViewOf(p)); !bad.empty()) return Describe(p) + ": " + bad;
        }
        return {};
    }

    std::string Copies(int id) const {
        const auto it = clips_.find(id);
        if (it == clips_.end()) return "(nowhere)";
        std::string out;
        for (const Copy& c : it->second.copies)
            out += " " + Describe(c.place) + (c.filedUnder >= 0 ? "(filed " + std::to_string(c.filedUnder) + ")" : "");
        return out;
    }

    static std::string Join(const std::vector<std::string>& v) {
        std::string s = "[";
        for (const auto& x : v) s += "\"" + x + "\" ";
        return s + "]";
    }

    Driver d_;
    std::mt19937 rng_;
    std::map<int, Clip> clips_;
    std::vector<Category> categories_;
    int nextClip_ = 0;
    int nextCategory_ = 0;
    std::string log_;
};

}  // namespace sb::test::model
