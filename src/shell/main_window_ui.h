#pragma once
// The widgets of the main window, built in one go like a generated form class.
// Nothing here reacts to anything: the window class connects the handlers and
// start-up fills the tree, the list columns and the switches.
#include <QIcon>

#include <array>
#include <vector>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QMainWindow;
class QMenu;
class QMenuBar;
class QPushButton;
class QScrollArea;
class QSplitter;
class QStackedWidget;
class QStatusBar;
class QTabBar;
class QTextEdit;
class QToolButton;
class QTreeView;
class QTreeWidget;
class QWidget;

namespace sb::shell {

struct MainWindowUi {
    // --- top: the cool bar with the large buttons --------------------------
    QFrame* CoolBar1 = nullptr;
    QWidget* ToolBar2 = nullptr;
    QToolButton* SpeedButton5 = nullptr;   // New Category
    QToolButton* SpeedButton12 = nullptr;  // Delete Category
    QToolButton* SpeedButton17 = nullptr;  // Category Setup
    QToolButton* SpeedButton11 = nullptr;  // Search
    QToolButton* SpeedButton26 = nullptr;  // Category Publisher
    QToolButton* SpeedButton13 = nullptr;  // Add a New Empty Clip
    QToolButton* SpeedButton23 = nullptr;  // Item Manager
    QToolButton* SpeedButton9 = nullptr;   // Delete Selected Clips
    QToolButton* SpeedButton20 = nullptr;  // Empty Trash
    QToolButton* SpeedButton10 = nullptr;  // Exit

    // --- left: the category tree -----------------------------------------
    QSplitter* Splitter1 = nullptr;  // between Panel3 and Panel4
    QWidget* Panel3 = nullptr;
    QPushButton* MyClipsButton = nullptr;  // flat header, no command
    QTreeWidget* TreeView1 = nullptr;

    // --- right: the clip list over the viewer -----------------------------
    QWidget* Panel4 = nullptr;
    QSplitter* Splitter2 = nullptr;  // between Panel5 and ViewerPanel
    QWidget* Panel5 = nullptr;
    QTreeView* ListView1 = nullptr;  // model and columns come from start-up
    QWidget* ViewerPanel = nullptr;  // ToolBar1 + TabControlPanel + ScrollBox1

    // The edit tool bar above the viewer.
    QWidget* ToolBar1 = nullptr;
    QWidget* Panel2 = nullptr;
    QToolButton* SpeedButton28 = nullptr;  // Edit/Lock (checkable)
    QToolButton* SpeedButton2 = nullptr;   // Copy
    QToolButton* SpeedButton21 = nullptr;  // Paste
    QToolButton* SpeedButton4 = nullptr;   // Cut
    QToolButton* SpeedButton3 = nullptr;   // Select Fonts
    QToolButton* SpeedButton7 = nullptr;   // Bigger Font
    QToolButton* SpeedButton8 = nullptr;   // Smaller Font
    QToolButton* SpeedButton6 = nullptr;   // Save this Clip
    QToolButton* SpeedButton18 = nullptr;  // Print this clip
    QToolButton* SpeedButton22 = nullptr;  // E-MAIL This Clip
    QWidget* Panel6 = nullptr;
    QWidget* Panel7 = nullptr;
    QLineEdit* Edit1 = nullptr;            // source URL box
    QToolButton* SpeedButton1 = nullptr;   // Go
    QToolButton* SpeedButton29 = nullptr;  // Previous Item
    QToolButton* SpeedButton30 = nullptr;  // Next Item
    QToolButton* SpeedButton27 = nullptr;  // View with Full Window (checkable)
    QToolButton* SpeedButton31 = nullptr;  // Grab Integrated Web Page
    QToolButton* SpeedButton33 = nullptr;  // Open this Website Foler
    QToolButton* SpeedButton37 = nullptr;  // Send this Web Page (hidden)
    QToolButton* SpeedButton32 = nullptr;  // Refresh
    QToolButton* SpeedButton38 = nullptr;  // Stop (hidden)

    // The viewer. Tab 0 "TEXT/RTF" goes with ViewerStack page 0 (Memo1),
    // tab 1 "HTML" with page 1 (WebBrowserHost, which receives the web view
    // later). Hiding the text/HTML viewer for a picture means hiding
    // TabControlPanel, which holds both the stack and the tab bar.
    QWidget* TabControlPanel = nullptr;
    QStackedWidget* ViewerStack = nullptr;
    QTextEdit* Memo1 = nullptr;
    QWidget* WebBrowserHost = nullptr;
    QTabBar* TabControl1 = nullptr;
    QScrollArea* ScrollBox1 = nullptr;  // hidden at start
    QLabel* Image1 = nullptr;           // hidden at start

    // --- bottom ------------------------------------------------------------
    QStatusBar* StatusBar1 = nullptr;
    std::array<QLabel*, 4> StatusPanels{};  // category, number, quick paste, build

    // --- main menu -----------------------------------------------------------
    QMenuBar* MainMenu1 = nullptr;

    QMenu* FileMenu = nullptr;
    QAction* BETA21 = nullptr;              // &Update Beta6 Data
    QAction* BackupTheDatabase1 = nullptr;  // &Backup Data, F3
    QAction* Savethisitemas1 = nullptr;     // &Export Selected Clip
    QAction* Outputthebuffer1 = nullptr;    // &Print ..., Ctrl+P
    QAction* Exit1 = nullptr;               // &Exit

    QMenu* EditMenu = nullptr;
    QAction* Undo1 = nullptr;
    QAction* Copy1 = nullptr;
    QAction* Paste1 = nullptr;
    QAction* Cut1 = nullptr;
    QAction* SeleteFonts1 = nullptr;
    QAction* BiggerFonts1 = nullptr;
    QAction* SmallerFonts1 = nullptr;
    QAction* AutoWordwrapDisplay1 = nullptr;  // checked

    QMenu* CategoriesMenu = nullptr;
    QAction* OutPutThisCategoryasHtmlFlie1 = nullptr;  // Category Publisher, F4
    QAction* NewCategory1 = nullptr;
    QAction* DeleteCategory1 = nullptr;
    QAction* CategorySetup1 = nullptr;
    QAction* Search1 = nullptr;

    QMenu* ItemsMenu = nullptr;
    QAction* N20 = nullptr;           // &Auto Title Setup
    QAction* RenameTitle1 = nullptr;  // &Item Hotkey
    QMenu* MergeClips1 = nullptr;
    QAction* ToNewClp1 = nullptr;  // Ctrl+M
    QAction* ToFile1 = nullptr;    // Ctrl+T
    QAction* NewItem1 = nullptr;   // Ctrl+N
    QAction* CopySelectedClips1 = nullptr;
    QAction* DeleteSelectedClips1 = nullptr;  // Shift+Del
    QAction* SelectAllItems1 = nullptr;       // F5
    QAction* QuickPaste1 = nullptr;           // Ins
    QMenu* FormPaste1 = nullptr;
    // "1 Clip" .. "8 Clips" of FormPaste1; entry n-1 pastes n clips.
    std::array<QAction*, 8> FormPaste1Items{};
    QAction* N2Clips1 = nullptr;  // 1 Clip, Ctrl+Ins
    QAction* N2Clips2 = nullptr;  // 2 Clips
    QAction* N3Clips1 = nullptr;
    QAction* N4Clips1 = nullptr;
    QAction* N5Clips1 = nullptr;
    QAction* N6Clips1 = nullptr;
    QAction* N7Clips1 = nullptr;
    QAction* N8Clips1 = nullptr;

    QMenu* WebMenu = nullptr;
    QAction* GrabWebPageWithFormatting1 = nullptr;  // Ctrl+G, disabled
    QAction* OpenWebPageFolder1 = nullptr;          // disabled
    QAction* Emailwebpage1 = nullptr;               // F8, disabled
    QAction* Refrash1 = nullptr;                    // disabled
    QAction* Stop1 = nullptr;                       // disabled
    QAction* AutoGrabOn1 = nullptr;                 // Ctrl+F12, checked

    QMenu* ToolsMenu = nullptr;
    QAction* CaptureOn1 = nullptr;  // Ctrl+Q, checked
    QAction* N16 = nullptr;         // &Magic Paste On, checked
    QAction* EmptyTrash1 = nullptr;
    QAction* N21 = nullptr;        // Clear User &Hotkey
    QAction* N22 = nullptr;        // &Empty Clipboard, F12
    QAction* PachData1 = nullptr;  // &Purge Clip History, F11
    QAction* Option1 = nullptr;    // Ctrl+I

    QMenu* HelpMenu = nullptr;
    QAction* ReadMeFile1 = nullptr;
    QAction* N13 = nullptr;       // Help &Contents, F1
    QAction* Support1 = nullptr;  // hidden
    QAction* N14 = nullptr;       // &Visit Our Website
    QAction* About1 = nullptr;

    // --- the clip list's pop-up menu -----------------------------------------
    QMenu* ListPopupMenu = nullptr;
    QAction* EditTitle1 = nullptr;  // F2 (active while the list has focus)
    QAction* AutoSetupTitle1 = nullptr;
    QAction* Rename1 = nullptr;
    QMenu* MergeClips2 = nullptr;
    QAction* tonewclip1 = nullptr;
    QAction* ToFile2 = nullptr;
    QAction* NewItem2 = nullptr;
    QAction* CopySelectClips1 = nullptr;
    QAction* DeleteThieItem1 = nullptr;
    QAction* Export1 = nullptr;
    QAction* Print1 = nullptr;
    QAction* QuickPaste2 = nullptr;
    QMenu* FormPaste2 = nullptr;
    std::array<QAction*, 8> FormPaste2Items{};

    // --- the editor's pop-up menu --------------------------------------------
    QMenu* EditorPopupMenu = nullptr;
    QAction* Undo2 = nullptr;
    QAction* Copy2 = nullptr;
    QAction* Cut2 = nullptr;
    QAction* Paste2 = nullptr;
    QAction* Setastitle1 = nullptr;    // F2 (active while Memo1 has focus)
    QAction* Setasweblink1 = nullptr;  // Ctrl+U
    QAction* Setasemail1 = nullptr;    // Ctrl+E

    // --- the tree's pop-up menu ----------------------------------------------
    QMenu* TreePopupMenu = nullptr;
    QAction* AddNewList1 = nullptr;
    QAction* DeleteThisList1 = nullptr;
    QAction* SetTheKeyword1 = nullptr;
    QAction* Search2 = nullptr;  // Ctrl+F (active while the tree has focus)

    // --- the tray menu ---------------------------------------------------------
    // Four captions are completed at start-up with the names of their hotkeys.
    QMenu* PopupMenu1 = nullptr;
    QAction* About2 = nullptr;
    QAction* MoveDownClip1 = nullptr;
    QAction* MoveUp1 = nullptr;
    QAction* Disable1 = nullptr;  // checked
    QAction* N17 = nullptr;       // checked
    QAction* N24 = nullptr;
    QAction* Show1 = nullptr;
    QAction* Exit2 = nullptr;

    // --- image lists -----------------------------------------------------------
    // Tree pictures by node role: 0 history, 1 category, 2 category selected,
    // 3 trash, 4 search results.
    std::vector<QIcon> treeImages;
    // List row icons by clip kind: 0 text, 1 rich text, 2 HTML, 3 picture,
    // 4 HTML with rich text.
    std::vector<QIcon> kindImages;

    void setupUi(QMainWindow* window);
};

}  // namespace sb::shell
