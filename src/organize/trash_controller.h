#pragma once
// Delete Selected Clips, Empty Trash and Purge Clip History in the main
// window: the questions, the refusals and the list afterwards. The file work
// is organize/trash.
#include "organize/category_lines.h"
#include "organize/organize_context.h"

#include <QObject>

class QAction;
class QMenu;

namespace sb::organize {

class TrashController : public QObject {
    Q_OBJECT
public:
    TrashController(OrganizeContext context, QObject* parent);

    void SpeedButton9Click();   // Delete Selected Clips
    void SpeedButton20Click();  // Empty Trash
    void PachData1Click();      // Purge Clip History
    // Restore from Trash (Ctrl+R and the list's pop-up menu, while the
    // Trash is listed): the selected clips go back where they came from.
    void RestoreClick();

    // Adds Restore from Trash to the window and the list's pop-up menu.
    void Connect(QMenu* listPopup);
    QAction* restoreAction() const { return restore_; }

private:
    std::vector<std::int64_t> selectedPositions() const;
    void warnIfFailed(const store::Status& status);
    FiledLines filedLines() const;

    OrganizeContext c_;
    QAction* restore_ = nullptr;
};

// The record numbers of the list's selected rows, top to bottom.
std::vector<std::int64_t> SelectedPositions(const QTreeView* list, const browse::ClipListModel& model);

}  // namespace sb::organize
