#pragma once
// The clip viewer: shows the clip of a list row as text, rich text or
// picture, puts it on the clipboard (magic paste), shows a just-captured clip
// and switches the full window view.
#include "app/clip_session.h"
#include "app/switches.h"
#include "capture/clip_clipboard.h"
#include "capture/rich_text.h"
#include "store/clip_buffer.h"
#include "store/data_folder.h"

#include <QImage>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QAction;
class QLabel;
class QLineEdit;
class QScrollArea;
class QTabBar;
class QTextEdit;
class QToolButton;
class QTreeView;
class QWidget;

namespace sb::platform {
class Clipboard;
}

namespace sb::browse {

class ViewerTextLoader;

class ClipViewer {
public:
    struct Widgets {
        QWidget* window = nullptr;  // its caption goes back to the program's own after a picture
        QTextEdit* Memo1 = nullptr;
        QLabel* Image1 = nullptr;
        QScrollArea* ScrollBox1 = nullptr;
        QWidget* Panel2 = nullptr;
        QWidget* TabControlPanel = nullptr;
        QWidget* ToolBar1 = nullptr;
        QTabBar* TabControl1 = nullptr;
        QToolButton* SpeedButton9 = nullptr;   // Delete Selected Clips
        QToolButton* SpeedButton23 = nullptr;  // Item Manager
        QToolButton* SpeedButton1 = nullptr;   // Go
        QLineEdit* Edit1 = nullptr;            // source URL box
        QAction* EditTitle1 = nullptr;
        QTreeView* ListView1 = nullptr;
        // Hidden by the full window view.
        QToolButton* SpeedButton27 = nullptr;
        QWidget* Panel3 = nullptr;
        QWidget* Panel5 = nullptr;
        QWidget* CoolBar1 = nullptr;
        QWidget* StatusBar1 = nullptr;
    };
    // What the viewer asks of the rest of the window.
    struct Hooks {
        std::function<void()> showOnActiveTab;  // the HTML tab shows the new clip
    };

    ClipViewer(Widgets widgets, Hooks hooks, const store::DataFolder& data, store::ClipBuffer& buffer,
               platform::Clipboard& clipboard, app::Switches& switches, app::ClipSession& session,
               const bool& magicPasteOn);
    ~ClipViewer();

    // Shows the clip at ClipPosition of the view (a pending edit is saved first).
    void ShowClip();
    // Reads the record at `position` and puts its content into the viewer;
    // with magic paste on, or `toClipboard`, on the clipboard too. False
    // when the clip cannot be read (the clipboard is then left alone).
    bool LoadClip(std::int64_t position, bool toClipboard = false);
    // Full window view on or off, following SpeedButton27.
    void SpeedButton27Click();

    // The plain text the viewer holds: as loaded while the user has not
    // typed into it, else as edited.
    std::string viewerText() const;
    // Records the text now shown in Memo1, so that a repeated copy of it is
    // recognised whatever line ends the editor uses.
    void SetViewerText(const std::string& text);
    // Empties the editor and the text on view.
    void ClearText();

    // --- large texts, loaded in steps ----------------------------------------
    // Until a large text is in the editor whole, the editor is not to be
    // edited; readers of the whole text call FinishLoading() first.
    bool loadingText() const;
    void FinishLoading();
    // Drops a load in progress, and a large text with it, before the editor
    // is emptied or given other text.
    void StopLoading();
    // True when the editor shows some line of the clip only in part (a
    // line too long to lay out quickly): the editor's text is then not the
    // clip's and must not be stored as an edit of it.
    bool textShownInPart() const;
    // The clip's plain text while textShownInPart(), else nullopt.
    std::optional<std::string> wholeTextWhenShownInPart() const;
    // Told when a load in steps starts (true) and ends (false).
    void setLoadingChanged(std::function<void(bool loading)> changed);

    // --- a clip just captured ------------------------------------------------
    void PrepareForText();
    void ShowCapturedText(const std::string& plainText, const capture::RichText* rich);
    void ShowSourceUrl(const std::string& url);
    void SetHtmlPart(std::int32_t offset, std::int32_t length);
    void ShowCapturedImage(const QImage& image);

    // Runs a clipboard write of the program's own.
    void WriteOwnClipboard(const std::function<void()>& write);

private:
    // Empties the editor and forgets the character format of the text it
    // held, so plain text never inherits the bold or size of a rich clip.
    void ClearEditor();
    // The clip as an own write of the clipboard (one decision for every
    // kind: capture/clip_clipboard.h).
    void PutClipOnClipboard(const capture::ClipClipboardContent& content, const QImage* picture = nullptr);
    // As SetViewerText, sharing the text (the loader reads it too).
    void ShareViewerText(std::shared_ptr<const std::string> text);

    Widgets ui_;
    Hooks hooks_;
    const store::DataFolder& data_;
    store::ClipBuffer& buffer_;
    platform::Clipboard& clipboard_;
    app::Switches& switches_;
    app::ClipSession& session_;
    const bool& magicPasteOn_;
    std::shared_ptr<const std::string> viewerSourceText_;
    std::unique_ptr<ViewerTextLoader> loader_;
    std::size_t richParagraphsCut_ = 0;  // of the rich text on show
    QMetaObject::Connection viewChanged_;  // a new view empties the viewer
};

}  // namespace sb::browse
