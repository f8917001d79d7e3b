/*
 * Keeps the view state and the clip on show, and changes them only through these methods. The
 * methods that alter what is on show emit their signal after the fields are written, and
 * SelectView calls Leave first so the header's order holds. The plain setters emit nothing.
 */
#include "app/clip_session.h"

#include <utility>

namespace sb::app {

ClipSession::ClipSession(QObject* parent) : QObject(parent) {}

void ClipSession::Reset(std::string indexPrefix) {
    // Every field goes back to its default first (Place none, ShownPosition -1), then only the
    // index prefix is set; the record and inViewer_ keep their values.
    view_ = {};
    view_.IndexPrefix = std::move(indexPrefix);
}

void ClipSession::Leave() { emit aboutToLeave(); }

void ClipSession::SelectView(std::string indexPrefix, std::string imageFolder, std::optional<TreePlace> place,
                             int nodeImage, std::string caption, bool clipStays) {
    // Followers of aboutToLeave still see the old view here, so a pending edit is saved into the
    // view it belongs to.
    Leave();
    view_.IndexPrefix = std::move(indexPrefix);
    view_.ImageFolder = std::move(imageFolder);
    view_.Place = place;
    view_.NodeImage = nodeImage;
    view_.Caption = std::move(caption);
    emit viewChanged(clipStays);
}

void ClipSession::RenameView(std::string indexPrefix) { view_.IndexPrefix = std::move(indexPrefix); }

void ClipSession::SetClipPosition(std::int64_t position) { view_.ClipPosition = position; }

void ClipSession::LoadRecord(const store::ClipRecord& record) { record_ = record; }

void ClipSession::Show(std::optional<TreePlace> from) {
    inViewer_ = true;
    // Without `from`, the earlier ShownFrom stays; the shown row becomes the current clip
    // position.
    if (from) view_.ShownFrom = *from;
    view_.ShownPosition = view_.ClipPosition;
    emit clipShown();
}

void ClipSession::SetShownFrom(TreePlace from) { view_.ShownFrom = from; }

void ClipSession::ShowCaptured(const store::ClipRecord& record) {
    record_ = record;
    inViewer_ = true;
    emit clipShown();
}

void ClipSession::ForgetShownRow() { view_.ShownPosition = -1; }

void ClipSession::UpdateRecord(const store::ClipRecord& record) { record_ = record; }

void ClipSession::SetHtmlPart(std::int32_t offset, std::int32_t length) {
    htmlPartOffset_ = offset;
    htmlPartLength_ = length;
}

void ClipSession::Clear() {
    view_.ShownPosition = -1;
    inViewer_ = false;
    emit cleared();
}

bool ClipSession::ToggleSortDirection() {
    view_.SortAscending = !view_.SortAscending;
    return view_.SortAscending;
}

void ClipSession::SetRefillOnSelect(bool on) { view_.RefillOnSelect = on; }

void ClipSession::SetAutoShowOnSelect(bool on) { view_.AutoShowOnSelect = on; }

}  // namespace sb::app
