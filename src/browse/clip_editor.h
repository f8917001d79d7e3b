#pragma once
// The clip editor: edit mode, saving an edit as new content of its clip,
// titles, the new empty clip, and the editor's own commands. It is the one
// owner of "commit a pending edit": every command that changes what the
// viewer shows calls CommitPendingEdit() first.
#include "app/clip_session.h"
#include "app/switches.h"
#include "store/clip_buffer.h"
#include "store/data_folder.h"

#include <QMetaObject>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

class QAction;
class QLabel;
class QMenu;
class QScrollArea;
class QTextEdit;
class QToolButton;
class QTreeView;
class QWidget;

namespace sb::platform {
class Clipboard;
}
namespace sb::app {
class Dialogs;
}

namespace sb::browse {

class ClipListModel;
class ClipViewer;

class ClipEditor {
public:
    struct Widgets {
        QWidget* window = nullptr;  // its caption names the writer of the new empty clip
        QTextEdit* Memo1 = nullptr;
        QToolButton* SpeedButton28 = nullptr;  // Edit/Lock
        QAction* Disable1 = nullptr;           // "Capture On" marks, cleared while editing
        QAction* CaptureOn1 = nullptr;
        QMenu* EditorPopupMenu = nullptr;  // its colour is the locked editor's
        QTreeView* ListView1 = nullptr;
        QLabel* Image1 = nullptr;
        QScrollArea* ScrollBox1 = nullptr;
    };

    ClipEditor(Widgets widgets, ClipListModel& model, ClipViewer& viewer, app::Dialogs& dialogs,
               const store::DataFolder& data, store::ClipBuffer& buffer, platform::Clipboard& clipboard,
               app::Switches& switches, bool& locked, app::ClipSession& session);
    ~ClipEditor();
    ClipEditor(const ClipEditor&) = delete;
    ClipEditor& operator=(const ClipEditor&) = delete;

    bool inEditMode() const { return !locked_; }
    // Told each time the editor is locked or unlocked (the window disables
    // Cut and Paste while it is locked).
    void setLockChanged(std::function<void(bool locked)> changed) { lockChanged_ = std::move(changed); }
    // Saves an edit in progress into its own clip and locks the editor; does
    // nothing while the editor is locked.
    void CommitPendingEdit();
    // Edit/Lock: enters edit mode, or leaves it saving a modified edit.
    void ToggleEditMode();
    // Stores the editor's text as new content of the clip being edited.
    void SaveEditedClip();

    // Title from the editor's selection (F2 in the editor).
    void SetAsTitle();
    // In-place editing of the selected row's title (F2 in the list).
    void EditTitle();
    // The in-place edit of a row's title ended with `text`.
    void TitleEdited(int row, const QString& text);

    // A new clip holding a placeholder text, shown in edit mode.
    void NewEmptyClip();
    // Stores `text` as a new clip through the capture, as if the window of
    // `caption` had copied it, even while capture is off. True when the
    // history gained a record.
    bool StoreOwnTextAsClip(const std::string& text, const char* caption);

    // Copies the whole clip on show (button "Copy").
    void CopyWholeClip();
    // Font dialog for the editor's default font.
    void ChooseFont();
    // Bigger (step > 0) or smaller font, for plain and rich text alike; the
    // text is not counted as edited by it.
    void StepFontSize(int step);
    // Copy and cut of the editor's selection, as writes of the program's own.
    void CopySelection();
    void CutSelection();

private:
    void EnterEditMode();
    void LeaveEditMode();
    // A locked editor is read-only (its text can still be selected with the
    // mouse and the keyboard) and Tab moves the focus on, so keyboard users
    // are never trapped in it; unlocked it is an editor like any other.
    void ApplyLock();
    // Sets the title of the record at `position` of the view and saves it;
    // false (after telling the user) when the record cannot be written.
    bool SaveTitle(std::int64_t position, const std::string& title);
    // Gives the category's copy of a clip edited in the history the same
    // new content; what to tell the user when it cannot (empty when done).
    QString UpdateCategoryCopy(const store::ClipRecord& before, const store::ClipRecord& edited);
    void warn(const QString& text);

    Widgets ui_;
    ClipListModel& model_;
    ClipViewer& viewer_;
    app::Dialogs& dialogs_;
    const store::DataFolder& data_;
    store::ClipBuffer& buffer_;
    platform::Clipboard& clipboard_;
    app::Switches& switches_;
    bool& locked_;
    app::ClipSession& session_;
    QMetaObject::Connection leaving_;  // aboutToLeave -> CommitPendingEdit

    std::int64_t editedPosition_ = -1;   // the clip being edited, in
    std::string editedIndexPrefix_;      // the view it was shown from
    bool titleSetWhileEditing_ = false;  // the user gave the edited clip a title
    std::function<void(bool)> lockChanged_;
};

}  // namespace sb::browse
