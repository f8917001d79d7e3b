#pragma once
// Delete Selected Clips, Empty Trash and Purge Clip History in the main
// window: the questions, the refusals and the list afterwards. The file work
// is organize/trash.
#include "organize/organize_context.h"

#include <QObject>

namespace sb::organize {

class TrashController : public QObject {
    Q_OBJECT
public:
    TrashController(OrganizeContext context, QObject* parent);

    void SpeedButton9Click();   // Delete Selected Clips
    void SpeedButton20Click();  // Empty Trash
    void PachData1Click();      // Purge Clip History

private:
    std::vector<std::int64_t> selectedPositions() const;
    void warnIfFailed(const store::Status& status);

    OrganizeContext c_;
};

// The record numbers of the list's selected rows, top to bottom.
std::vector<std::int64_t> SelectedPositions(const QTreeView* list, const browse::ClipListModel& model);

}  // namespace sb::organize
