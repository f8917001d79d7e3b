/*
 * Builds every widget, menu and icon list of the main window and stores each in a named member of
 * MainWindowUi, so the rest of the window code reaches them by field name. The small helpers in
 * the unnamed namespace create one button, separator, action or panel, give it the object name
 * that matches its member, and add it to the layout or menu passed in. The layout is a large-icon
 * tool bar above a horizontal splitter: the category tree on the left, and on the right a vertical
 * splitter of the clip list over the viewer (small tool bar, text or HTML page, picture). Below it
 * are four status panels, then the menu bar, four pop-up menus that are not attached anywhere, and
 * the tree and clip-kind icon lists. setupUi must run before any code reads these members, and it
 * ends by sizing the hidden window and both splitters.
 */
#include "shell/main_window_ui.h"

#include "shell/tool_icons.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace sb::shell {

namespace {

// Shortcut policy.
// Every main menu item lives in the menu bar, so its shortcut works anywhere
// in the window. The pop-up menus repeat many of those shortcuts
// (Ctrl+M, Ctrl+N, Ctrl+P, Ins, Shift+Del ...): there they are shown only.
// A pop-up that is not attached to a menu bar or a widget never matches a
// key press, so the duplicates cannot make Qt report an ambiguous shortcut;
// the same command is reached through the main menu item. The few pop-up
// shortcuts that exist nowhere else (F2 on the list and on the editor,
// Ctrl+U and Ctrl+E on the editor, Ctrl+F on the tree) are added to their
// own widget with a widget-with-children context, so they work only while
// that widget has the focus and the two F2 items never meet. The editor's
// Ctrl+Z/C/X/V are shown only: the text editor handles those keys itself
// with the same effect. Ctrl+P (print) against the default show/hide hotkey
// is no clash inside Qt: the global hotkey is grabbed on the X server.

QIcon themed(const char* themeName, QStyle::StandardPixmap fallback)
{
    // QIcon::fromTheme returns the style's standard icon when the current theme has no icon of
    // that name, so every button built with this gets a picture.
    return QIcon::fromTheme(QString::fromLatin1(themeName),
                            QApplication::style()->standardIcon(fallback));
}

// For commands without a fitting standard picture: the theme's icon, else
// the program's own picture (tool_icons.h).
QIcon themedOnly(const char* themeName) { return ToolIcon(QString::fromLatin1(themeName)); }

// Builds one flat tool button and appends it to `layout`; `parent` owns it, so the caller may keep
// the returned pointer but must not delete it. The caption is set whatever the icon, so a null
// icon still leaves a labelled, text-only button.
QToolButton* makeButton(QWidget* parent, QBoxLayout* layout, const char* name,
                        const QString& hint, const QIcon& icon, const QString& text,
                        int iconSize)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(hint);
    button->setAutoRaise(true);  // flat, like the rest of the tool bars
    // With NoFocus a click leaves the keyboard focus where it was, for example on the list or the
    // editor, so the shortcuts bound to that widget further down keep working after a button
    // press.
    button->setFocusPolicy(Qt::NoFocus);
    button->setIconSize(QSize(iconSize, iconSize));
    // Icon-only style hides the caption, which then serves only as the button's text; a null icon
    // switches to text-only so the button is not blank.
    if (icon.isNull()) {
        button->setText(text);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    } else {
        button->setIcon(icon);
        button->setText(text);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    layout->addWidget(button);
    return button;
}

// A sunken vertical line used between groups of buttons in a horizontal tool bar layout.
QFrame* makeSeparator(QWidget* parent, QBoxLayout* layout)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);
    return line;
}

// The action's parent is `owner`, the window, not the menu. The shortcut is set only when `key` is
// not empty, so items without a key have none rather than an empty sequence.
QAction* addItem(QMenu* menu, QObject* owner, const char* name, const QString& caption,
                 const QKeySequence& key = {})
{
    auto* action = new QAction(caption, owner);
    action->setObjectName(QString::fromLatin1(name));
    if (!key.isEmpty()) action->setShortcut(key);
    menu->addAction(action);
    return action;
}

// Every check item starts checked; code that needs another start value has to change it after
// setupUi.
QAction* addCheckItem(QMenu* menu, QObject* owner, const char* name, const QString& caption,
                      const QKeySequence& key = {})
{
    QAction* action = addItem(menu, owner, name, caption, key);
    action->setCheckable(true);
    action->setChecked(true);
    return action;
}

// QMenu::addMenu creates the submenu with `parent` as its owner and adds it as the last entry of
// that menu.
QMenu* addSubmenu(QMenu* parent, const char* name, const QString& caption)
{
    auto* menu = parent->addMenu(caption);
    menu->setObjectName(QString::fromLatin1(name));
    return menu;
}

// Fills one "Magic Form Paste" submenu: "1 Clip" (Ctrl+Ins) to "8 Clips".
std::array<QAction*, 8> fillFormPaste(QMenu* menu, QObject* owner,
                                      const std::array<const char*, 8>& names)
{
    // For n from 1 to 8 the caption is "1 Clip" or "n Clips" and the action goes to items[n - 1]
    // under names[n - 1]. Example: n = 3 gives "3 Clips", no shortcut, object name names[2],
    // stored at items[2].
    std::array<QAction*, 8> items{};
    for (int n = 1; n <= 8; ++n) {
        const QString caption = n == 1 ? QStringLiteral("1 Clip") : QStringLiteral("%1 Clips").arg(n);
        // Only the first item carries Ctrl+Ins. The same key appears in both Magic Form Paste
        // submenus; the one in the list's pop-up is not attached, so by the policy above it is
        // shown and never fires.
        const QKeySequence key = n == 1 ? QKeySequence(Qt::CTRL | Qt::Key_Insert) : QKeySequence();
        items[n - 1] = addItem(menu, owner, names[n - 1], caption, key);
    }
    return items;
}

// Shortcut that belongs to a pop-up item but must work while `widget` has
// the focus (see the shortcut policy above).
void bindToWidget(QAction* action, QWidget* widget)
{
    // With WidgetWithChildrenShortcut the key fires only while `widget` or one of its children has
    // the focus; the action also stays in its pop-up menu, where the same key is shown.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    widget->addAction(action);
}

QWidget* makePanel(QWidget* parent, const char* name)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(QString::fromLatin1(name));
    return panel;
}

}  // namespace

void MainWindowUi::setupUi(QMainWindow* window)
{
    // A name the caller already gave the window is kept; only an unnamed window becomes "Form1".
    if (window->objectName().isEmpty()) window->setObjectName(QStringLiteral("Form1"));
    // Start-up sets the caption the capture compares with; until then none.
    window->setWindowTitle(QString());
    // The style supplies the fallback icons of the tool bars and every icon of the two image lists
    // at the end.
    QStyle* style = QApplication::style();

    // The central widget stacks the tool bar frame over the splitter in a zero-margin,
    // zero-spacing column, so the two touch each other and the window edges.
    auto* central = new QWidget(window);
    central->setObjectName(QStringLiteral("Form1Client"));
    auto* centralLayout = new QVBoxLayout(central);
    centralLayout->setContentsMargins(0, 0, 0, 0);
    centralLayout->setSpacing(0);

    // --- CoolBar1 / ToolBar2 --------------------------------------------------
    CoolBar1 = new QFrame(central);
    CoolBar1->setObjectName(QStringLiteral("CoolBar1"));
    CoolBar1->setFrameShape(QFrame::StyledPanel);
    CoolBar1->setFrameShadow(QFrame::Raised);
    auto* coolLayout = new QHBoxLayout(CoolBar1);
    coolLayout->setContentsMargins(2, 2, 2, 2);
    // ToolBar2 holds the large buttons; the stretch added after it keeps them packed at the left
    // end of the frame however wide the window is.
    ToolBar2 = makePanel(CoolBar1, "ToolBar2");
    coolLayout->addWidget(ToolBar2);
    coolLayout->addStretch(1);
    auto* bar2 = new QHBoxLayout(ToolBar2);
    bar2->setContentsMargins(0, 0, 0, 0);
    bar2->setSpacing(2);
    // Top tool bar icons are 32 pixels square; the viewer's tool bar further down uses 16.
    constexpr int kLarge = 32;
    SpeedButton5 = makeButton(ToolBar2, bar2, "SpeedButton5", QStringLiteral("New Category"),
                              themed("folder-new", QStyle::SP_FileDialogNewFolder), QStringLiteral("New"), kLarge);
    SpeedButton12 = makeButton(ToolBar2, bar2, "SpeedButton12", QStringLiteral("Delete Category"),
                               themed("edit-delete", QStyle::SP_DialogDiscardButton), QStringLiteral("Delete"), kLarge);
    SpeedButton17 = makeButton(ToolBar2, bar2, "SpeedButton17", QStringLiteral("Category Setup"),
                               themed("document-properties", QStyle::SP_FileDialogDetailedView), QStringLiteral("Setup"),
                               kLarge);
    makeSeparator(ToolBar2, bar2);
    // SpeedButton11 is the one TreeView1Change turns off while the search results are on show and
    // back on for any other node.
    SpeedButton11 = makeButton(ToolBar2, bar2, "SpeedButton11", QStringLiteral("Search"),
                               themed("edit-find", QStyle::SP_FileDialogContentsView), QStringLiteral("Search"), kLarge);
    SpeedButton26 = makeButton(ToolBar2, bar2, "SpeedButton26", QStringLiteral("Category Publisher"),
                               themed("document-export", QStyle::SP_DriveNetIcon), QStringLiteral("Publish"), kLarge);
    makeSeparator(ToolBar2, bar2);
    SpeedButton13 = makeButton(ToolBar2, bar2, "SpeedButton13", QStringLiteral("Add a New Empty Clip"),
                               themed("document-new", QStyle::SP_FileIcon), QStringLiteral("New Clip"), kLarge);
    SpeedButton23 = makeButton(ToolBar2, bar2, "SpeedButton23",
                               QStringLiteral("Item Manager(Auto Title Setup and Setup Item Hotkey)"),
                               themed("preferences-other", QStyle::SP_FileDialogInfoView), QStringLiteral("Items"),
                               kLarge);
    SpeedButton9 = makeButton(ToolBar2, bar2, "SpeedButton9", QStringLiteral("Delete Selected Clips"),
                              themed("list-remove", QStyle::SP_DialogCancelButton), QStringLiteral("Delete"), kLarge);
    SpeedButton20 = makeButton(ToolBar2, bar2, "SpeedButton20", QStringLiteral("Empty Trash "),
                               themed("user-trash", QStyle::SP_TrashIcon), QStringLiteral("Trash"), kLarge);
    makeSeparator(ToolBar2, bar2);
    SpeedButton10 = makeButton(ToolBar2, bar2, "SpeedButton10", QStringLiteral("Exit"),
                               themed("application-exit", QStyle::SP_DialogCloseButton), QStringLiteral("Exit"), kLarge);
    centralLayout->addWidget(CoolBar1);

    // --- Splitter1: tree | list and viewer ---------------------------------------
    Splitter1 = new QSplitter(Qt::Horizontal, central);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    // With non-collapsible children no drag of the splitter handle can shrink the tree or the
    // right-hand side to nothing.
    Splitter1->setChildrenCollapsible(false);
    // Stretch 1 gives the splitter all the height the tool bar frame leaves over.
    centralLayout->addWidget(Splitter1, 1);

    Panel3 = makePanel(Splitter1, "Panel3");
    auto* panel3Layout = new QVBoxLayout(Panel3);
    panel3Layout->setContentsMargins(0, 0, 0, 0);
    panel3Layout->setSpacing(0);
    // A flat button with no focus above the tree; clicking it never moves the keyboard focus off
    // the list or editor.
    MyClipsButton = new QPushButton(QStringLiteral("My Clips"), Panel3);
    MyClipsButton->setObjectName(QStringLiteral("MyClipsButton"));
    MyClipsButton->setFlat(true);
    MyClipsButton->setFocusPolicy(Qt::NoFocus);
    panel3Layout->addWidget(MyClipsButton);
    TreeView1 = new QTreeWidget(Panel3);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setColumnCount(1);
    // The tree's captions cannot be edited in place by a key or a click.
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView1->setToolTip(QStringLiteral("Right Click to call the menu"));
    // With CustomContextMenu a right click emits customContextMenuRequested instead of showing any
    // menu by itself; the tree pop-up built below has no automatic link to the tree.
    TreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    panel3Layout->addWidget(TreeView1, 1);
    Splitter1->addWidget(Panel3);

    Panel4 = makePanel(Splitter1, "Panel4");
    auto* panel4Layout = new QVBoxLayout(Panel4);
    panel4Layout->setContentsMargins(0, 0, 0, 0);
    panel4Layout->setSpacing(0);
    Splitter2 = new QSplitter(Qt::Vertical, Panel4);
    Splitter2->setObjectName(QStringLiteral("Splitter2"));
    Splitter2->setChildrenCollapsible(false);
    panel4Layout->addWidget(Splitter2);
    Splitter1->addWidget(Panel4);
    // Stretch 0 on the tree and 1 on the right side: when the window is resized the tree keeps its
    // width and the list and viewer take the change.
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);

    // --- Panel5 / ListView1 --------------------------------------------------------
    Panel5 = makePanel(Splitter2, "Panel5");
    auto* panel5Layout = new QVBoxLayout(Panel5);
    panel5Layout->setContentsMargins(0, 0, 0, 0);
    ListView1 = new QTreeView(Panel5);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    // Several rows may be selected, always whole rows; the click handling in ConnectListView shows
    // a clip only while exactly one row is selected.
    ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setRootIsDecorated(false);
    ListView1->setItemsExpandable(false);
    ListView1->setUniformRowHeights(true);
    ListView1->setAllColumnsShowFocus(true);
    // Titles are edited in place only through "&Edit Title", which opens the
    // editor itself; keys and clicks never start it.
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows can be dragged out of the list, but nothing can be dropped onto it.
    ListView1->setDragEnabled(true);
    ListView1->setDragDropMode(QAbstractItemView::DragOnly);
    ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
    ListView1->setToolTip(QStringLiteral("Click the Item to View and Copy to Clipboard"));
    ListView1->setIconSize(QSize(16, 16));
    // The program sorts the rows itself on a header click.
    ListView1->setSortingEnabled(false);
    // Sorting stays off, yet the header must still emit sectionClicked, which ConnectListView uses
    // to run the program's own sort.
    ListView1->header()->setSectionsClickable(true);
    // Without the last-section stretch every column keeps the width SetupListColumns gives it, and
    // a wide window leaves empty space on the right instead of widening the last column.
    ListView1->header()->setStretchLastSection(false);
    {
        // Keep the selected rows visibly marked while the focus is elsewhere.
        QPalette palette = ListView1->palette();
        // The inactive highlight takes the active colours, so the selected rows look the same
        // while the viewer or the tree has the focus.
        palette.setColor(QPalette::Inactive, QPalette::Highlight,
                         palette.color(QPalette::Active, QPalette::Highlight));
        palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                         palette.color(QPalette::Active, QPalette::HighlightedText));
        ListView1->setPalette(palette);
    }
    panel5Layout->addWidget(ListView1);
    Splitter2->addWidget(Panel5);

    // --- viewer: ToolBar1, tab control, picture --------------------------------------
    ViewerPanel = makePanel(Splitter2, "ViewerPanel");
    auto* viewerLayout = new QVBoxLayout(ViewerPanel);
    viewerLayout->setContentsMargins(0, 0, 0, 0);
    viewerLayout->setSpacing(0);
    Splitter2->addWidget(ViewerPanel);
    // The list keeps its height when the window grows or shrinks; the viewer below it takes the
    // difference.
    Splitter2->setStretchFactor(0, 0);
    Splitter2->setStretchFactor(1, 1);

    ToolBar1 = makePanel(ViewerPanel, "ToolBar1");
    auto* bar1 = new QHBoxLayout(ToolBar1);
    bar1->setContentsMargins(0, 1, 0, 1);
    bar1->setSpacing(0);
    viewerLayout->addWidget(ToolBar1);

    constexpr int kSmall = 16;
    Panel2 = makePanel(ToolBar1, "Panel2");
    auto* panel2Layout = new QHBoxLayout(Panel2);
    panel2Layout->setContentsMargins(0, 0, 0, 0);
    panel2Layout->setSpacing(0);
    SpeedButton28 = makeButton(Panel2, panel2Layout, "SpeedButton28", QStringLiteral("Edit/Lock this Item "),
                               themedOnly("document-edit"), QStringLiteral("Edit"), kSmall);
    // Checkable, so it holds the edit or lock state; TreeView1Change reads isChecked to decide
    // whether an edit must be saved before the view changes.
    SpeedButton28->setCheckable(true);
    SpeedButton2 = makeButton(Panel2, panel2Layout, "SpeedButton2", QStringLiteral("Copy"), themedOnly("edit-copy"),
                              QStringLiteral("Copy"), kSmall);
    SpeedButton21 = makeButton(Panel2, panel2Layout, "SpeedButton21", QStringLiteral("Paste"),
                               themedOnly("edit-paste"), QStringLiteral("Paste"), kSmall);
    SpeedButton4 = makeButton(Panel2, panel2Layout, "SpeedButton4", QStringLiteral("Cut"), themedOnly("edit-cut"),
                              QStringLiteral("Cut"), kSmall);
    SpeedButton3 = makeButton(Panel2, panel2Layout, "SpeedButton3", QStringLiteral("Select Fonts"),
                              themedOnly("preferences-desktop-font"), QStringLiteral("Font"), kSmall);
    SpeedButton7 = makeButton(Panel2, panel2Layout, "SpeedButton7", QStringLiteral("Bigger Font"),
                              themedOnly("zoom-in"), QStringLiteral("A+"), kSmall);
    SpeedButton8 = makeButton(Panel2, panel2Layout, "SpeedButton8", QStringLiteral("Smaller Font"),
                              themedOnly("zoom-out"), QStringLiteral("A-"), kSmall);
    SpeedButton6 = makeButton(Panel2, panel2Layout, "SpeedButton6", QStringLiteral("Save this Clip"),
                              themed("document-save", QStyle::SP_DialogSaveButton), QStringLiteral("Save"), kSmall);
    SpeedButton18 = makeButton(Panel2, panel2Layout, "SpeedButton18", QStringLiteral("Print this clip"),
                               themedOnly("document-print"), QStringLiteral("Print"), kSmall);
    SpeedButton22 = makeButton(Panel2, panel2Layout, "SpeedButton22", QStringLiteral("E-MAIL This Clip to "),
                               themedOnly("mail-send"), QStringLiteral("Mail"), kSmall);
    bar1->addWidget(Panel2);

    // Panel6 keeps its text-tab widths here; the tab change widens it for
    // the HTML tab. It may shrink in a narrow window instead of forcing the
    // window wider.
    Panel6 = makePanel(ToolBar1, "Panel6");
    Panel6->setMaximumWidth(416);
    auto* panel6Layout = new QHBoxLayout(Panel6);
    panel6Layout->setContentsMargins(4, 0, 0, 0);
    panel6Layout->setSpacing(0);
    Panel7 = makePanel(Panel6, "Panel7");
    // Panel7 is fixed at 145 pixels: the 137-pixel Edit1 plus the layout's 4-pixel left and right
    // margins, 137 + 4 + 4 = 145.
    Panel7->setFixedWidth(145);
    auto* panel7Layout = new QHBoxLayout(Panel7);
    panel7Layout->setContentsMargins(4, 0, 4, 0);
    // Starts with the text "Source URL"; FillClipList clears it each time the list is refilled.
    Edit1 = new QLineEdit(QStringLiteral("Source URL"), Panel7);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setFixedWidth(137);
    panel7Layout->addWidget(Edit1);
    panel6Layout->addWidget(Panel7);
    SpeedButton1 = makeButton(Panel6, panel6Layout, "SpeedButton1", QStringLiteral("Revisit the Source Website"),
                              themedOnly("go-jump"), QStringLiteral("Go"), kSmall);
    SpeedButton29 = makeButton(Panel6, panel6Layout, "SpeedButton29", QStringLiteral("Previous Item"),
                               themed("go-up", QStyle::SP_ArrowUp), QStringLiteral("Previous"), kSmall);
    SpeedButton30 = makeButton(Panel6, panel6Layout, "SpeedButton30", QStringLiteral("Next Item"),
                               themed("go-down", QStyle::SP_ArrowDown), QStringLiteral("Next"), kSmall);
    SpeedButton27 = makeButton(Panel6, panel6Layout, "SpeedButton27", QStringLiteral("View with Full Window"),
                               themed("view-fullscreen", QStyle::SP_TitleBarMaxButton), QStringLiteral("Full"),
                               kSmall);
    // Checkable, so the full-window view is a toggle that stays pressed while it is on.
    SpeedButton27->setCheckable(true);
    SpeedButton31 = makeButton(Panel6, panel6Layout, "SpeedButton31", QStringLiteral("Grab Integrated Web Page"),
                               themedOnly("document-import"), QStringLiteral("Grab"), kSmall);
    SpeedButton33 = makeButton(Panel6, panel6Layout, "SpeedButton33", QStringLiteral("Open this Website Foler"),
                               themed("folder-open", QStyle::SP_DirOpenIcon), QStringLiteral("Folder"), kSmall);
    SpeedButton37 = makeButton(Panel6, panel6Layout, "SpeedButton37", QStringLiteral("Send this Web Page"),
                               themedOnly("mail-send"), QStringLiteral("Send"), kSmall);
    SpeedButton32 = makeButton(Panel6, panel6Layout, "SpeedButton32", QStringLiteral("Refresh "),
                               themed("view-refresh", QStyle::SP_BrowserReload), QStringLiteral("Refresh"), kSmall);
    SpeedButton38 = makeButton(Panel6, panel6Layout, "SpeedButton38", QStringLiteral("Stop"),
                               themed("process-stop", QStyle::SP_BrowserStop), QStringLiteral("Stop"), kSmall);
    // The stretch keeps the buttons of Panel6 packed at its left edge when it is wider than they
    // need.
    panel6Layout->addStretch(1);
    bar1->addWidget(Panel6, 1);
    bar1->addStretch(0);

    TabControlPanel = makePanel(ViewerPanel, "TabControlPanel");
    auto* tabLayout = new QVBoxLayout(TabControlPanel);
    tabLayout->setContentsMargins(0, 0, 0, 0);
    tabLayout->setSpacing(0);
    // Memo1 is page 0 and WebBrowserHost page 1, the same order as the tab captions TEXT/RTF and
    // HTML added below; TreeView1Change treats tab index 1 as the HTML view. Nothing here links
    // the tab bar to the stack, and the stack starts on page 0.
    ViewerStack = new QStackedWidget(TabControlPanel);
    ViewerStack->setObjectName(QStringLiteral("ViewerStack"));
    Memo1 = new QTextEdit(ViewerStack);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    // Pasted or inserted rich text keeps its formatting in the editor.
    Memo1->setAcceptRichText(true);
    Memo1->setLineWrapMode(QTextEdit::WidgetWidth);
    // Both scroll bars are always shown, so the text area keeps the same width whether or not the
    // text overflows.
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);
    {
        // Locked look at start: the button-face colour; edit mode changes it.
        QPalette palette = Memo1->palette();
        // The editor's background takes the button colour, the look of the locked state the window
        // starts in.
        palette.setColor(QPalette::Base, palette.color(QPalette::Button));
        Memo1->setPalette(palette);
    }
    ViewerStack->addWidget(Memo1);
    WebBrowserHost = new QWidget(ViewerStack);
    WebBrowserHost->setObjectName(QStringLiteral("WebBrowserHost"));
    auto* hostLayout = new QVBoxLayout(WebBrowserHost);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    ViewerStack->addWidget(WebBrowserHost);
    ViewerStack->setCurrentIndex(0);
    tabLayout->addWidget(ViewerStack, 1);
    TabControl1 = new QTabBar(TabControlPanel);
    TabControl1->setObjectName(QStringLiteral("TabControl1"));
    // The tabs are drawn pointing down below the viewer, without a base line, and only as wide as
    // their captions.
    TabControl1->setShape(QTabBar::RoundedSouth);
    TabControl1->setDrawBase(false);
    TabControl1->setExpanding(false);
    TabControl1->addTab(QStringLiteral("TEXT/RTF"));
    TabControl1->addTab(QStringLiteral("HTML"));
    {
        // Tab captions at 11 points; the full-window view drops them to 8.
        QFont font = TabControl1->font();
        font.setPointSize(11);
        TabControl1->setFont(font);
    }
    // Left alignment stops the tab bar from stretching across the whole viewer width.
    tabLayout->addWidget(TabControl1, 0, Qt::AlignLeft);
    viewerLayout->addWidget(TabControlPanel, 1);

    ScrollBox1 = new QScrollArea(ViewerPanel);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setAlignment(Qt::AlignCenter);
    // Without a resizable widget the label keeps the size of its picture, and the scroll area
    // shows scroll bars when the picture is larger than the area.
    ScrollBox1->setWidgetResizable(false);
    Image1 = new QLabel;
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    ScrollBox1->setWidget(Image1);  // the scroll area sizes it to its picture
    // The picture area starts hidden; it shares the viewer layout with the tab control panel, both
    // at stretch 1.
    Image1->hide();
    ScrollBox1->hide();
    viewerLayout->addWidget(ScrollBox1, 1);

    window->setCentralWidget(central);

    // --- StatusBar1 ------------------------------------------------------------------
    StatusBar1 = window->statusBar();
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    // The designed widths of the four status panels; each is a lower bound, not the final width.
    const std::array<int, 4> widths{150, 80, 280, 50};
    // Typical texts each panel must hold whole at the font in use; the
    // designed widths are the least.
    const std::array<QString, 4> typical{
        QStringLiteral("Category:  Search Results"),
        QStringLiteral("Number: 99999"),
        QStringLiteral("Quick Paste to: ") + QString(32, QLatin1Char('n')),
        QString(),
    };
    // Start texts only: TreeView1Change replaces panel 0 with "Category:  " and the node's
    // caption, and FillClipList replaces panel 1 with "Number: " and the row count.
    const std::array<QString, 4> texts{
        QStringLiteral("Category:"),
        QStringLiteral("Number") + QString(12, QLatin1Char(' ')),
        QStringLiteral("Quick Paste to:") + QString(20, QLatin1Char(' ')),
        QStringLiteral("Scrapbinder " SB_VERSION),
    };
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(texts[i], StatusBar1);
        label->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        // The width the typical text needs with the font in use, plus both frame widths and 8
        // pixels. Example: a typical text 160 pixels wide with a 1-pixel frame needs 160 + 2 + 8 =
        // 170, so panel 0 becomes max(150, 170) = 170 pixels.
        const int needed = label->fontMetrics().horizontalAdvance(typical[i]) + 2 * label->frameWidth() + 8;
        // The first three panels get a fixed width; the fourth has an empty typical text, takes
        // only the 50-pixel minimum and then stretch 1.
        if (i < 3) {
            label->setFixedWidth(std::max(widths[i], needed));
            StatusBar1->addWidget(label);
        } else {
            // The last panel reaches to the window's right edge.
            label->setMinimumWidth(widths[i]);
            StatusBar1->addWidget(label, 1);
        }
        // StatusPanels keeps the labels in order 0 to 3; other code writes to panel 0 and panel 1
        // by these indexes.
        StatusPanels[i] = label;
    }

    // --- MainMenu1 -------------------------------------------------------------------
    MainMenu1 = window->menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));

    // Menus added to the menu bar are attached to the window, which is why, by the shortcut policy
    // above, their shortcuts work anywhere in it.
    FileMenu = MainMenu1->addMenu(QStringLiteral("&File"));
    FileMenu->setObjectName(QStringLiteral("FileMenu"));
    // Start-up disables this item when the category table already matches the current form.
    BETA21 = addItem(FileMenu, window, "BETA21", QStringLiteral("&Update Beta6 Data"));
    BackupTheDatabase1 = addItem(FileMenu, window, "BackupTheDatabase1", QStringLiteral("&Backup Data"),
                                 QKeySequence(Qt::Key_F3));
    FileMenu->addSeparator();
    Savethisitemas1 = addItem(FileMenu, window, "Savethisitemas1", QStringLiteral("&Export Selected Clip"));
    Outputthebuffer1 = addItem(FileMenu, window, "Outputthebuffer1", QStringLiteral("&Print ..."),
                               QKeySequence(Qt::CTRL | Qt::Key_P));
    FileMenu->addSeparator();
    Exit1 = addItem(FileMenu, window, "Exit1", QStringLiteral("&Exit"));

    EditMenu = MainMenu1->addMenu(QStringLiteral("&Edit"));
    EditMenu->setObjectName(QStringLiteral("EditMenu"));
    Undo1 = addItem(EditMenu, window, "Undo1", QStringLiteral("&Undo(&Z)"));
    EditMenu->addSeparator();
    Copy1 = addItem(EditMenu, window, "Copy1", QStringLiteral("Copy(&C)"));
    Paste1 = addItem(EditMenu, window, "Paste1", QStringLiteral("Paste(&V)"));
    Cut1 = addItem(EditMenu, window, "Cut1", QStringLiteral("Cut(&X)"));
    EditMenu->addSeparator();
    SeleteFonts1 = addItem(EditMenu, window, "SeleteFonts1", QStringLiteral("Select &Fonts"));
    BiggerFonts1 = addItem(EditMenu, window, "BiggerFonts1", QStringLiteral("&Bigger Fonts"));
    SmallerFonts1 = addItem(EditMenu, window, "SmallerFonts1", QStringLiteral("&Smaller Fonts"));
    EditMenu->addSeparator();
    // Starts checked, in line with Memo1 wrapping lines at the widget width.
    AutoWordwrapDisplay1 = addCheckItem(EditMenu, window, "AutoWordwrapDisplay1",
                                        QStringLiteral("&Auto Word-wrap Display"));

    CategoriesMenu = MainMenu1->addMenu(QStringLiteral("&Categories"));
    CategoriesMenu->setObjectName(QStringLiteral("CategoriesMenu"));
    OutPutThisCategoryasHtmlFlie1 = addItem(CategoriesMenu, window, "OutPutThisCategoryasHtmlFlie1",
                                            QStringLiteral("Category Publisher   "), QKeySequence(Qt::Key_F4));
    CategoriesMenu->addSeparator();
    NewCategory1 = addItem(CategoriesMenu, window, "NewCategory1", QStringLiteral("&New Category"));
    DeleteCategory1 = addItem(CategoriesMenu, window, "DeleteCategory1", QStringLiteral("&Delete Category"));
    CategorySetup1 = addItem(CategoriesMenu, window, "CategorySetup1", QStringLiteral("&Category Setup"));
    CategoriesMenu->addSeparator();
    Search1 = addItem(CategoriesMenu, window, "Search1", QStringLiteral("&Search... "));

    ItemsMenu = MainMenu1->addMenu(QStringLiteral("&Items"));
    ItemsMenu->setObjectName(QStringLiteral("ItemsMenu"));
    N20 = addItem(ItemsMenu, window, "N20", QStringLiteral("&Auto Title Setup"));
    RenameTitle1 = addItem(ItemsMenu, window, "RenameTitle1", QStringLiteral("&Item Hotkey"));
    ItemsMenu->addSeparator();
    MergeClips1 = addSubmenu(ItemsMenu, "MergeClips1", QStringLiteral("&Merge Clips"));
    ToNewClp1 = addItem(MergeClips1, window, "ToNewClp1", QStringLiteral("To New Clip   "),
                        QKeySequence(Qt::CTRL | Qt::Key_M));
    ToFile1 = addItem(MergeClips1, window, "ToFile1", QStringLiteral("To File"), QKeySequence(Qt::CTRL | Qt::Key_T));
    NewItem1 = addItem(ItemsMenu, window, "NewItem1", QStringLiteral("&Add a New Empty Clip"),
                       QKeySequence(Qt::CTRL | Qt::Key_N));
    CopySelectedClips1 = addItem(ItemsMenu, window, "CopySelectedClips1", QStringLiteral("&Copy Selected Clips"));
    DeleteSelectedClips1 = addItem(ItemsMenu, window, "DeleteSelectedClips1",
                                   QStringLiteral("&Delete Selected Clips    "),
                                   QKeySequence(Qt::SHIFT | Qt::Key_Delete));
    ItemsMenu->addSeparator();
    // F5 runs the select-all handler in ConnectListView, which also records the tree node the list
    // was shown from.
    SelectAllItems1 = addItem(ItemsMenu, window, "SelectAllItems1", QStringLiteral("Select All Items "),
                              QKeySequence(Qt::Key_F5));
    ItemsMenu->addSeparator();
    QuickPaste1 = addItem(ItemsMenu, window, "QuickPaste1", QStringLiteral("&Quick Paste"),
                          QKeySequence(Qt::Key_Insert));
    FormPaste1 = addSubmenu(ItemsMenu, "FormPaste1", QStringLiteral("&Magic Form Paste"));
    // fillFormPaste returns the eight actions in caption order; index 0, the "1 Clip" item with
    // Ctrl+Ins, goes to N2Clips1 and each later index to the next member in the assignments below.
    FormPaste1Items = fillFormPaste(FormPaste1, window,
                                    {"N2Clips1", "N2Clips2", "N3Clips1", "N4Clips1", "N5Clips1", "N6Clips1",
                                     "N7Clips1", "N8Clips1"});
    N2Clips1 = FormPaste1Items[0];
    N2Clips2 = FormPaste1Items[1];
    N3Clips1 = FormPaste1Items[2];
    N4Clips1 = FormPaste1Items[3];
    N5Clips1 = FormPaste1Items[4];
    N6Clips1 = FormPaste1Items[5];
    N7Clips1 = FormPaste1Items[6];
    N8Clips1 = FormPaste1Items[7];

    WebMenu = MainMenu1->addMenu(QStringLiteral("&Web"));
    WebMenu->setObjectName(QStringLiteral("WebMenu"));
    GrabWebPageWithFormatting1 = addItem(WebMenu, window, "GrabWebPageWithFormatting1",
                                         QStringLiteral("&Grab Web Page "), QKeySequence(Qt::CTRL | Qt::Key_G));
    OpenWebPageFolder1 = addItem(WebMenu, window, "OpenWebPageFolder1", QStringLiteral("&Open Web Page Folder   "));
    Emailwebpage1 = addItem(WebMenu, window, "Emailwebpage1", QStringLiteral("&E-mail Web Page"),
                            QKeySequence(Qt::Key_F8));
    WebMenu->addSeparator();
    Refrash1 = addItem(WebMenu, window, "Refrash1", QStringLiteral("&Refrash"));
    Stop1 = addItem(WebMenu, window, "Stop1", QStringLiteral("&Stop"));
    WebMenu->addSeparator();
    AutoGrabOn1 = addCheckItem(WebMenu, window, "AutoGrabOn1", QStringLiteral("Auto Grab On"),
                               QKeySequence(Qt::CTRL | Qt::Key_F12));
    // The web commands start disabled, though Auto Grab On is left enabled and checked.
    for (QAction* item : {GrabWebPageWithFormatting1, OpenWebPageFolder1, Emailwebpage1, Refrash1, Stop1})
        item->setEnabled(false);

    ToolsMenu = MainMenu1->addMenu(QStringLiteral("&Tools"));
    ToolsMenu->setObjectName(QStringLiteral("ToolsMenu"));
    // Ctrl+Q is a window shortcut here; the global hotkeys are grabbed separately, as the policy
    // above notes.
    CaptureOn1 = addCheckItem(ToolsMenu, window, "CaptureOn1", QStringLiteral("&Capture On"),
                              QKeySequence(Qt::CTRL | Qt::Key_Q));
    // Starts checked, in line with MagicPasteOn being set true at start-up.
    N16 = addCheckItem(ToolsMenu, window, "N16", QStringLiteral("&Magic Paste On"));
    ToolsMenu->addSeparator();
    EmptyTrash1 = addItem(ToolsMenu, window, "EmptyTrash1", QStringLiteral("Empty &Trash"));
    N21 = addItem(ToolsMenu, window, "N21", QStringLiteral("Clear User &Hotkey"));
    N22 = addItem(ToolsMenu, window, "N22", QStringLiteral("&Empty Clipboard"), QKeySequence(Qt::Key_F12));
    PachData1 = addItem(ToolsMenu, window, "PachData1", QStringLiteral("&Purge Clip History    "),
                        QKeySequence(Qt::Key_F11));
    ToolsMenu->addSeparator();
    Option1 = addItem(ToolsMenu, window, "Option1", QStringLiteral("&Option"), QKeySequence(Qt::CTRL | Qt::Key_I));

    HelpMenu = MainMenu1->addMenu(QStringLiteral("&Help"));
    HelpMenu->setObjectName(QStringLiteral("HelpMenu"));
    ReadMeFile1 = addItem(HelpMenu, window, "ReadMeFile1", QStringLiteral("&ReadMe File"));
    N13 = addItem(HelpMenu, window, "N13", QStringLiteral("Help &Contents"), QKeySequence(Qt::Key_F1));
    HelpMenu->addSeparator();
    Support1 = addItem(HelpMenu, window, "Support1", QStringLiteral("Support"));
    // The Support item exists with its object name but stays hidden.
    Support1->setVisible(false);
    N14 = addItem(HelpMenu, window, "N14", QStringLiteral("&Visit Our Website"));
    HelpMenu->addSeparator();
    About1 = addItem(HelpMenu, window, "About1", QStringLiteral("About Scrapbinder"));

    // --- the clip list's pop-up menu --------------------------------------------------
    ListPopupMenu = new QMenu(window);
    ListPopupMenu->setObjectName(QStringLiteral("ListPopupMenu"));
    EditTitle1 = addItem(ListPopupMenu, window, "EditTitle1", QStringLiteral("&Edit Title"), QKeySequence(Qt::Key_F2));
    // F2 renames only while the list has the focus, so it never meets the editor's F2 item.
    bindToWidget(EditTitle1, ListView1);
    ListPopupMenu->addSeparator();
    AutoSetupTitle1 = addItem(ListPopupMenu, window, "AutoSetupTitle1", QStringLiteral("&Auto Title Setup"));
    Rename1 = addItem(ListPopupMenu, window, "Rename1", QStringLiteral("&Item Hotkey"));
    ListPopupMenu->addSeparator();
    MergeClips2 = addSubmenu(ListPopupMenu, "MergeClips2", QStringLiteral("&Merge Clips"));
    tonewclip1 = addItem(MergeClips2, window, "tonewclip1", QStringLiteral("To New Clip"),
                         QKeySequence(Qt::CTRL | Qt::Key_M));
    ToFile2 = addItem(MergeClips2, window, "ToFile2", QStringLiteral("To File"), QKeySequence(Qt::CTRL | Qt::Key_T));
    NewItem2 = addItem(ListPopupMenu, window, "NewItem2", QStringLiteral("Add a &New Empty Clip"),
                       QKeySequence(Qt::CTRL | Qt::Key_N));
    CopySelectClips1 = addItem(ListPopupMenu, window, "CopySelectClips1", QStringLiteral("&Copy Selected Clips"));
    DeleteThieItem1 = addItem(ListPopupMenu, window, "DeleteThieItem1", QStringLiteral("&Delete Selected Clips"),
                              QKeySequence(Qt::SHIFT | Qt::Key_Delete));
    ListPopupMenu->addSeparator();
    Export1 = addItem(ListPopupMenu, window, "Export1", QStringLiteral("Export &Clip"));
    Print1 = addItem(ListPopupMenu, window, "Print1", QStringLiteral("&Print..."), QKeySequence(Qt::CTRL | Qt::Key_P));
    ListPopupMenu->addSeparator();
    QuickPaste2 = addItem(ListPopupMenu, window, "QuickPaste2", QStringLiteral("&Quick Paste"),
                          QKeySequence(Qt::Key_Insert));
    FormPaste2 = addSubmenu(ListPopupMenu, "FormPaste2", QStringLiteral("&Magic Form Paste"));
    FormPaste2Items = fillFormPaste(FormPaste2, window,
                                    {"FormPaste2Clips1", "FormPaste2Clips2", "FormPaste2Clips3", "FormPaste2Clips4",
                                     "FormPaste2Clips5", "FormPaste2Clips6", "FormPaste2Clips7",
                                     "FormPaste2Clips8"});

    // --- the editor's pop-up menu ---------------------------------------------------------
    EditorPopupMenu = new QMenu(window);
    EditorPopupMenu->setObjectName(QStringLiteral("EditorPopupMenu"));
    // Ctrl+Z, Ctrl+C, Ctrl+X and Ctrl+V are shown only; the text editor handles those keys itself.
    Undo2 = addItem(EditorPopupMenu, window, "Undo2", QStringLiteral("&Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    EditorPopupMenu->addSeparator();
    Copy2 = addItem(EditorPopupMenu, window, "Copy2", QStringLiteral("&Copy     "), QKeySequence(Qt::CTRL | Qt::Key_C));
    Cut2 = addItem(EditorPopupMenu, window, "Cut2", QStringLiteral("Cu&t      "), QKeySequence(Qt::CTRL | Qt::Key_X));
    Paste2 = addItem(EditorPopupMenu, window, "Paste2", QStringLiteral("&Paste    "),
                     QKeySequence(Qt::CTRL | Qt::Key_V));
    EditorPopupMenu->addSeparator();
    Setastitle1 = addItem(EditorPopupMenu, window, "Setastitle1", QStringLiteral("&Set As Title"),
                          QKeySequence(Qt::Key_F2));
    Setasweblink1 = addItem(EditorPopupMenu, window, "Setasweblink1", QStringLiteral("&Launch As URL"),
                            QKeySequence(Qt::CTRL | Qt::Key_U));
    Setasemail1 = addItem(EditorPopupMenu, window, "Setasemail1", QStringLiteral("Launch As &e-mail "),
                          QKeySequence(Qt::CTRL | Qt::Key_E));
    // F2, Ctrl+U and Ctrl+E fire only while the editor or one of its children has the focus.
    for (QAction* item : {Setastitle1, Setasweblink1, Setasemail1}) bindToWidget(item, Memo1);

    // --- the tree's pop-up menu -------------------------------------------------------------
    TreePopupMenu = new QMenu(window);
    TreePopupMenu->setObjectName(QStringLiteral("TreePopupMenu"));
    AddNewList1 = addItem(TreePopupMenu, window, "AddNewList1", QStringLiteral("New Category"));
    DeleteThisList1 = addItem(TreePopupMenu, window, "DeleteThisList1", QStringLiteral("Delete Category"));
    SetTheKeyword1 = addItem(TreePopupMenu, window, "SetTheKeyword1", QStringLiteral("Category Setup"));
    TreePopupMenu->addSeparator();
    Search2 = addItem(TreePopupMenu, window, "Search2", QStringLiteral("Search..."), QKeySequence(Qt::CTRL | Qt::Key_F));
    // Ctrl+F opens the search only while the tree has the focus.
    bindToWidget(Search2, TreeView1);

    // --- the tray menu ------------------------------------------------------------------------
    PopupMenu1 = new QMenu(window);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // The version is joined at compile time from SB_VERSION into the caption.
    About2 = addItem(PopupMenu1, window, "About2", QStringLiteral(" About Scrapbinder " SB_VERSION));
    PopupMenu1->addSeparator();
    // These padded captions are the same prefixes that ApplyMenuLabels writes again with the
    // configured hotkey text after them; ConnectListView connects both items to the arrow-key step
    // on the list.
    MoveDownClip1 = addItem(PopupMenu1, window, "MoveDownClip1", QStringLiteral(" Select Next Item      "));
    MoveUp1 = addItem(PopupMenu1, window, "MoveUp1", QStringLiteral(" Select Previous Item  "));
    PopupMenu1->addSeparator();
    // Starts checked; ApplyMenuLabels also writes its caption again with the configured hotkey
    // text.
    Disable1 = addCheckItem(PopupMenu1, window, "Disable1", QStringLiteral(" Capture On            "));
    N17 = addCheckItem(PopupMenu1, window, "N17", QStringLiteral(" Magic Paste On"));
    // The "F12" is only part of the caption; no shortcut is set on this item, while the Tools
    // menu's Empty Clipboard item carries the real F12 shortcut.
    N24 = addItem(PopupMenu1, window, "N24", QStringLiteral(" Empty The Clipboard   F12"));
    PopupMenu1->addSeparator();
    Show1 = addItem(PopupMenu1, window, "Show1", QStringLiteral(" Show Scrapbinder      "));
    PopupMenu1->addSeparator();
    Exit2 = addItem(PopupMenu1, window, "Exit2", QStringLiteral(" Exit Scrapbinder"));

    // --- image lists --------------------------------------------------------------------------
    treeImages = {
        style->standardIcon(QStyle::SP_DriveHDIcon),             // history
        style->standardIcon(QStyle::SP_DirClosedIcon),           // category
        style->standardIcon(QStyle::SP_DirOpenIcon),             // category, selected
        style->standardIcon(QStyle::SP_TrashIcon),               // trash
        style->standardIcon(QStyle::SP_FileDialogContentsView),  // search results
    };
    // Five icons whose positions 0 to 4 carry the clip kinds noted beside them. The tree list
    // above is indexed the same way by LoadTree's setImage, which sets no icon for a picture
    // number outside its size.
    kindImages = {
        style->standardIcon(QStyle::SP_FileIcon),                // text
        style->standardIcon(QStyle::SP_FileDialogDetailedView),  // rich text
        style->standardIcon(QStyle::SP_DriveNetIcon),            // HTML
        style->standardIcon(QStyle::SP_DesktopIcon),             // picture
        style->standardIcon(QStyle::SP_FileDialogInfoView),      // HTML with rich text
    };

    // --- initial states -------------------------------------------------------------------------
    for (QToolButton* button : {SpeedButton1, SpeedButton23, SpeedButton31, SpeedButton32, SpeedButton33,
                                SpeedButton37, SpeedButton9})
        button->setEnabled(false);
    // Both web buttons start hidden as well as, for SpeedButton37, disabled.
    SpeedButton37->hide();
    SpeedButton38->hide();

    // The client area is 736 by 482 below the menu bar. Lay the hidden
    // window out at that size first, so that the splitters give the tree
    // its 121 pixels instead of a share of a default size.
    window->resize(736, 482 + MainMenu1->sizeHint().height());
    // Activating the layout gives every widget its geometry for the new size while the window is
    // still hidden, so the splitter widths and heights read next are real.
    if (QLayout* layout = window->layout()) layout->activate();
    // The tree gets 121 pixels and the right side the rest: for a splitter 736 pixels wide with a
    // 5-pixel handle that is 736 - 121 - 5 = 610.
    Splitter1->setSizes({121, Splitter1->width() - 121 - Splitter1->handleWidth()});
    // Likewise the list gets 190 pixels of height and the viewer everything below the handle.
    Splitter2->setSizes({190, Splitter2->height() - 190 - Splitter2->handleWidth()});
}

}  // namespace sb::shell
