#pragma once
// Which view is on and which clip is on show, with one writer: this
// session. The list, the viewer, the editor, the capture and the commands
// ask it to change them and follow its signals; it holds no widgets and
// writes no files.
//
// Order: aboutToLeave goes out before the view or the clip on show changes,
// so a pending edit is saved into the clip and the view it belongs to (the
// editor connects first); then viewChanged, clipShown or cleared.
#include "app/tree_place.h"
#include "app/view_state.h"
#include "store/clip_record.h"

#include <QObject>

#include <cstdint>
#include <optional>
#include <string>

namespace sb::app {

class ClipSession : public QObject {
    Q_OBJECT
public:
    explicit ClipSession(QObject* parent = nullptr);

    const ViewState& view() const { return view_; }
    // The record of the clip on show (one shown from the list or one just
    // captured); meaningful while clipInViewer().
    const store::ClipRecord& record() const { return record_; }
    bool clipInViewer() const { return inViewer_; }
    std::int32_t htmlPartOffset() const { return htmlPartOffset_; }
    std::int32_t htmlPartLength() const { return htmlPartLength_; }

    // Start-up: the given view (by its index), nothing on show, the switches
    // of the view at their first values.
    void Reset(std::string indexPrefix);
    // Tells the followers that what is on show is about to change.
    void Leave();
    // Another view of the data folder, the one of the tree node at `place`
    // with the role `nodeImage` and `caption`: leaves first, then
    // viewChanged. With
    // `clipStays` the clip on show stays in the viewer (a capture selects
    // the history for its clip).
    void SelectView(std::string indexPrefix, std::string imageFolder, std::optional<TreePlace> place, int nodeImage,
                    std::string caption, bool clipStays = false);
    // The same view under the spelling the data folder has (a captured row
    // arrives in the history); nothing is left.
    void RenameView(std::string indexPrefix);

    // The record the next show or command works on.
    void SetClipPosition(std::int64_t position);
    // The record at the clip position was read for the viewer (or failed:
    // an empty record).
    void LoadRecord(const store::ClipRecord& record);
    // The clip at the clip position is on show, from the tree node `from`.
    void Show(std::optional<TreePlace> from);
    // The node the clips on show come from, once all rows are selected.
    void SetShownFrom(TreePlace from);
    // A just-captured clip is on show (the viewer has forgotten its row).
    void ShowCaptured(const store::ClipRecord& record);
    // The viewer holds a text that is not the row on show any more (a
    // capture, a saved edit): a click on that row shows it again.
    void ForgetShownRow();
    // The record on show was rewritten (an edit, a title, a hotkey).
    void UpdateRecord(const store::ClipRecord& record);
    void SetHtmlPart(std::int32_t offset, std::int32_t length);
    // The list was filled anew: nothing is on show.
    void Clear();

    // Direction of the next column sort; returns it.
    bool ToggleSortDirection();
    void SetRefillOnSelect(bool on);
    void SetAutoShowOnSelect(bool on);

signals:
    void aboutToLeave();
    // Unless `clipStays`, the viewer and the HTML view empty themselves.
    void viewChanged(bool clipStays);
    void clipShown();
    void cleared();

private:
    ViewState view_;
    store::ClipRecord record_;
    bool inViewer_ = false;
    std::int32_t htmlPartOffset_ = 0;
    std::int32_t htmlPartLength_ = 0;
};

}  // namespace sb::app
