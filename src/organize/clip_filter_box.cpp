#include "organize/clip_filter_box.h"

#include "browse/clip_list_model.h"
#include "store/index_paths.h"

#include <QAction>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QShortcut>
#include <QStyle>
#include <QTimer>
#include <QTreeView>

namespace sb::organize {

ClipFilterBox::ClipFilterBox(OrganizeContext context, QObject* parent) : QObject(parent), c_(std::move(context)) {}

void ClipFilterBox::Connect() {
    QWidget* panel = c_.list->parentWidget();
    box_ = new QLineEdit(panel);
    box_->setObjectName(QStringLiteral("FilterBox"));
    box_->setPlaceholderText(QStringLiteral("Filter (Ctrl+K)"));
    // A clear button of our own: Qt's fades in and out over 160 ms,
    // repainting the box a dozen times whenever the box turns empty or not.
    auto* clear = box_->addAction(box_->style()->standardIcon(QStyle::SP_LineEditClearButton, nullptr, box_),
                                  QLineEdit::TrailingPosition);
    clear->setObjectName(QStringLiteral("FilterBoxClear"));
    clear->setToolTip(QStringLiteral("Clear the filter"));
    clear->setVisible(false);
    connect(clear, &QAction::triggered, box_, &QLineEdit::clear);
    connect(box_, &QLineEdit::textChanged, clear, [clear](const QString& text) {
        if (clear->isVisible() == text.isEmpty()) clear->setVisible(!text.isEmpty());
    });
    box_->setToolTip(QStringLiteral("Shows only the clips whose title or text holds what you type"));
    if (auto* layout = qobject_cast<QBoxLayout*>(panel->layout())) layout->insertWidget(0, box_);
    box_->installEventFilter(this);
    auto* focus = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_K), c_.window);
    focus->setContext(Qt::WindowShortcut);
    connect(focus, &QShortcut::activated, this, [this] {
        box_->setFocus(Qt::ShortcutFocusReason);
        box_->selectAll();
    });
    connect(box_, &QLineEdit::textChanged, this, [this] { Apply(); });
    // The texts follow all the list's rows, shown or not. A new fill: all
    // texts are read again for the next filtering. Rows added (a capture),
    // sorted or renamed: the texts already read are kept and only those rows
    // read.
    connect(c_.model, &browse::ClipListModel::allRowsReset, this, [this] {
        // The old rows' texts may lie in a buffer that is no longer the
        // folder's (another data folder): let go of them at once.
        filter_.Release();
        textsReady_ = false;
        ListChanged();
        PrepareSoon();
    });
    c_.window->installEventFilter(this);
    connect(c_.model, &browse::ClipListModel::allRowsReordered, this, [this] {
        if (textsReady_) textsReady_ = filter_.Reorder(Positions(0, c_.model->allRowCount()));
        ListChanged();
    });
    connect(c_.model, &browse::ClipListModel::allRowsInserted, this, [this](int first, int count) {
        if (textsReady_ &&
            filter_.size() + static_cast<std::size_t>(count) == static_cast<std::size_t>(c_.model->allRowCount()))
            filter_.InsertRows(Source(), static_cast<std::size_t>(first), Positions(first, first + count));
        else
            textsReady_ = false;
        ListChanged();
    });
    connect(c_.model, &browse::ClipListModel::allRowChanged, this, [this](int allRow) {
        if (!textsReady_ || allRow < 0) return;
        filter_.ReadRow(Source(), static_cast<std::size_t>(allRow));
        ListChanged();
    });
}

ClipFilter::Source ClipFilterBox::Source() const {
    return {&c_.data->env(), c_.data->File(store::kBufferFile), c_.data->IndexOfPrefix(c_.session->view().IndexPrefix).path()};
}

std::vector<std::int64_t> ClipFilterBox::Positions(int first, int end) const {
    std::vector<std::int64_t> positions;
    positions.reserve(static_cast<std::size_t>(std::max(0, end - first)));
    for (int r = first; r < end; ++r) positions.push_back(c_.model->allRecordPosition(r));
    return positions;
}

void ClipFilterBox::PrepareSoon() {
    // Reading the texts of 100,000 rows takes some 25 ms: done a while after
    // the window has come up (not in its first paint), and only while it is
    // up, since only then can the box be used. Larger lists wait for the box,
    // so that no single turn of the window thread grows long.
    constexpr int kAfterMs = 400;
    constexpr int kMostRows = 150000;
    QTimer::singleShot(kAfterMs, this, [this] {
        if (c_.window->isVisible() && !textsReady_ && c_.model->allRowCount() <= kMostRows) EnsureTexts();
    });
}

bool ClipFilterBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == c_.window && event->type() == QEvent::Show) PrepareSoon();
    // The texts are read as the box takes the focus, so that the first
    // keystroke only matches.
    if (watched == box_ && event->type() == QEvent::FocusIn) EnsureTexts();
    if (watched == box_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        box_->clear();
        c_.list->setFocus(Qt::OtherFocusReason);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void ClipFilterBox::ListChanged() {
    if (!box_->text().isEmpty()) {
        // After the change has been laid out: the view has its new rows.
        QTimer::singleShot(0, this, [this] { Apply(); });
    }
}

void ClipFilterBox::Apply() {
    // The model drops the hidden rows itself: hiding them row by row in the
    // view costs it a persistent index each.
    if (box_->text().isEmpty()) {
        c_.model->setRowFilter({});
        return;
    }
    EnsureTexts();
    c_.model->setRowFilter(filter_.Apply(box_->text().toStdString()));
}

void ClipFilterBox::EnsureTexts() {
    const int rows = c_.model->allRowCount();
    if (!textsReady_ || filter_.size() != static_cast<std::size_t>(rows)) {
        filter_.Read(Source(), Positions(0, rows));
        textsReady_ = true;
    }
}

int ClipFilterBox::shownRows() const { return c_.model->rowCount(); }

}  // namespace sb::organize
