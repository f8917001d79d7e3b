/*
 * Runs the Item Manager dialog for the one selected clip. It reads that clip's record from the
 * listed view's index and gathers its text as lines, the title rules and its present hotkey, then
 * shows TForm5 through the replaceable exec function. On OK with page 1 it stores the title,
 * applies the hotkey request to the shared item hotkey table and rewrites the record. On the other
 * page it only appends a new title rule and saves the rule file. The rule and hotkey tables belong
 * to the caller and are kept in step with their files here.
 */
#include "paste/item_manager_controller.h"

#include "browse/clip_list_model.h"
#include "paste/collect_text.h"
#include "paste/item_manager.h"
#include "paste/item_manager_dialog.h"
#include "platform/desktop.h"
#include "app/dialogs.h"
#include "store/index_paths.h"

#include <QItemSelectionModel>
#include <QTreeView>

namespace sb::paste {
namespace {

// The text's own lines, split at CR LF, CR and LF.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(std::move(line));
            line.clear();
            // CR LF counts as one break, not two.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            line += c;
        }
    }
    // Example: "a\r\nb\n\nc" gives "a", "b", "" and "c"; a trailing break adds no empty line, so
    // "a\n" gives only "a".
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

QString StatusText(const store::Status& s) { return QString::fromStdString(s.message()); }

}  // namespace

// exec defaults to running the dialog modally; as a member it can be swapped for another way of
// running it.
ItemManagerController::ItemManagerController(Widgets widgets, Hooks hooks, platform::Hotkeys& hotkeys,
                                             app::Dialogs& dialogs, browse::ClipListModel& model,
                                             const store::DataFolder& data, store::ClipBuffer& buffer,
                                             app::ClipSession& session,
                                             store::TitleRuleTable& titleRules, store::ItemHotkeyTable& itemHotkeys)
    : exec([](TForm5& dialog) { return dialog.exec(); }), ui_(widgets), hooks_(std::move(hooks)), hotkeys_(hotkeys),
      dialogs_(dialogs), model_(model), data_(data), buffer_(buffer), session_(session),
      titleRules_(titleRules), itemHotkeys_(itemHotkeys) {}

void ItemManagerController::SpeedButton23Click() {
    const QModelIndexList rows = ui_.ListView1->selectionModel()->selectedRows();
    // With no selection or several selected rows, no dialog appears.
    if (rows.size() != 1) return;
    const int row = rows.front().row();
    const std::int64_t position = model_.recordPosition(row);
    const store::ClipIndex index = data_.IndexOfPrefix(session_.view().IndexPrefix);
    // The selected clip's own record, so that nothing is written over
    // another clip when the viewer shows something else.
    std::optional<store::ClipRecord> record = index.Read(position);
    if (!record) {
        dialogs_.warn(
            QStringLiteral("Cannot read the clip from \"%1\".").arg(QString::fromStdString(index.path().string())));
        return;
    }
    // The rules are reloaded when the file can be read; otherwise the table already held is used.
    if (auto rules = data_.LoadList(store::kTitleSetupFile)) titleRules_ = *rules;

    std::string text = CollectClipTexts(index, buffer_, {position}).text;
    // For a clip that could not be read, the text is just "\n", so it ends up empty.
    if (!text.empty()) text.pop_back();  // the collector's line feed

    ItemManagerInput input;
    input.picture = data_.root() / "data" / "2.bmp";
    input.page = ItemManagerPage;
    input.title = record->Title;
    input.lines = SplitLines(text);
    input.ruleChoices = RuleChoices(titleRules_);
    if (HasItemHotkey(itemHotkeys_, record->HotkeyIndex)) {
        const store::ItemHotkey& e = itemHotkeys_[record->HotkeyIndex];
        input.hotkey = std::pair{e.ModifierIndex, e.KeyIndex};
    }
    input.loadRules = [this] { return data_.LoadList(store::kTitleSetupFile).value_or(store::TitleRuleTable{}); };
    input.saveRules = [this](const store::TitleRuleTable& rules) {
        const store::Status s = data_.SaveList(store::kTitleSetupFile, rules);
        // A deleted rule stops applying to the next copy, not at the next start.
        if (s) titleRules_ = rules;
        return s ? QString() : StatusText(s);
    };
    input.warn = [this](const QString& t) { dialogs_.warn(t); };

    TForm5 dialog(std::move(input), ui_.window);
    // Anything but Accepted leaves the record and both tables untouched.
    if (exec(dialog) != QDialog::Accepted) return;
    const ItemManagerResult result = dialog.choices();

    if (result.page == 1) {
        if (record->Kind != store::ckBitmap) {
            record->Title = result.title;
            model_.setTitle(row, QString::fromStdString(result.title));
        } else if (result.title != record->Title) {
            // A picture clip's title is the name of its picture file.
            dialogs_.warn(QStringLiteral("A picture clip keeps its title: it names the clip's picture file."));
        }
        ItemHotkeyRequest request;
        request.ticked = result.hotkeyTicked;
        request.modifierIndex = result.modifierIndex;
        request.keyIndex = result.keyIndex;
        // The hotkey names the tree node of the view the clip is listed in.
        const app::TreePlace place = session_.view().Place.value_or(app::TreePlace{});
        request.nodeIndex = static_cast<std::uint32_t>(place.index);
        request.nodeLevel = static_cast<std::uint32_t>(place.level);
        request.recordNumber = static_cast<std::int32_t>(position);
        const ItemHotkeyChange change = ApplyItemHotkey(itemHotkeys_, record->HotkeyIndex, request);
        if (change.outcome == ItemHotkeyOutcome::Duplicate) {
            dialogs_.warn(QString::fromLatin1(kDuplicateHotkeyText));
        } else if (change.outcome == ItemHotkeyOutcome::Full) {
            dialogs_.warn(QString::fromLatin1(kHotkeyTableFullText));
        } else if (change.outcome != ItemHotkeyOutcome::Unchanged) {
            // The old number goes before the registerItemHotkeys hook registers the table again.
            if (change.unregister) hotkeys_.unregisterHotkey(*change.unregister);
            record->HotkeyIndex = change.newHotkeyIndex;
            if (const store::Status s = data_.SaveHotkeys(itemHotkeys_); !s) dialogs_.warn(StatusText(s));
            if (hooks_.registerItemHotkeys) hooks_.registerItemHotkeys();
        }
        // The title (and the hotkey) are stored whatever became of the hotkey.
        if (const store::Status s = index.Rewrite(position, *record); !s) dialogs_.warn(StatusText(s));
        // The session's record is replaced only when the viewer shows this same position.
        if (session_.view().ShownPosition == position) session_.UpdateRecord(*record);
        // The list is refilled only when the hotkey was taken off.
        if (change.outcome == ItemHotkeyOutcome::Cleared && hooks_.fillClipList) hooks_.fillClipList();
        return;
    }
    // On the rule page nothing is stored unless a new rule was asked for.
    if (!result.newRule) return;
    AppendTitleRule(titleRules_, result.firstLine,
                    result.useLine ? std::optional<int>(result.lineNumber) : std::nullopt, result.fixedTitle);
    if (const store::Status s = data_.SaveList(store::kTitleSetupFile, titleRules_); !s) dialogs_.warn(StatusText(s));
}

}  // namespace sb::paste
