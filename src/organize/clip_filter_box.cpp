#include "organize/clip_filter_box.h"

#include "browse/clip_list_model.h"
#include "store/index_paths.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QShortcut>
#include <QTimer>
#include <QTreeView>

namespace sb::organize {

ClipFilterBox::ClipFilterBox(OrganizeContext context, QObject* parent) : QObject(parent), c_(std::move(context)) {}

void ClipFilterBox::Connect() {
    QWidget* panel = c_.list->parentWidget();
    box_ = new QLineEdit(panel);
    box_->setObjectName(QStringLiteral("FilterBox"));
    box_->setPlaceholderText(QStringLiteral("Filter (Ctrl+K)"));
    box_->setClearButtonEnabled(true);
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
    // A new fill: all texts are read again for the next filtering. Rows
    // added (a capture), sorted or renamed: the texts already read are kept
    // and only those rows read.
    connect(c_.model, &QAbstractItemModel::modelReset, this, [this] {
        textsReady_ = false;
        ListChanged();
    });
    connect(c_.model, &QAbstractItemModel::layoutChanged, this, [this] {
        if (textsReady_) textsReady_ = filter_.Reorder(Positions(0, c_.model->rowCount()));
        ListChanged();
    });
    connect(c_.model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex& parent, int first, int last) {
        if (textsReady_ && !parent.isValid() &&
            filter_.size() + static_cast<std::size_t>(last - first + 1) ==
                static_cast<std::size_t>(c_.model->rowCount()))
            filter_.InsertRows(Source(), static_cast<std::size_t>(first), Positions(first, last + 1));
        else
            textsReady_ = false;
        ListChanged();
    });
    connect(c_.model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& from, const QModelIndex& to, const QList<int>& roles) {
                if (!textsReady_ || (!roles.isEmpty() && !roles.contains(Qt::DisplayRole))) return;
                for (int r = from.row(); r <= to.row(); ++r) filter_.ReadRow(Source(), static_cast<std::size_t>(r));
                ListChanged();
            });
}

ClipFilter::Source ClipFilterBox::Source() const {
    return {&c_.data->env(), c_.data->File(store::kBufferFile), c_.data->IndexOfPrefix(c_.view->IndexPrefix).path()};
}

std::vector<std::int64_t> ClipFilterBox::Positions(int first, int end) const {
    std::vector<std::int64_t> positions;
    positions.reserve(static_cast<std::size_t>(std::max(0, end - first)));
    for (int r = first; r < end; ++r) positions.push_back(c_.model->recordPosition(r));
    return positions;
}

bool ClipFilterBox::eventFilter(QObject* watched, QEvent* event) {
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
    const int rows = c_.model->rowCount();
    if (box_->text().isEmpty()) {
        for (int r = 0; r < rows; ++r)
            if (c_.list->isRowHidden(r, {})) c_.list->setRowHidden(r, {}, false);
        return;
    }
    EnsureTexts();
    const std::vector<char>& shown = filter_.Apply(box_->text().toStdString());
    for (int r = 0; r < rows; ++r) {
        const bool hide = !shown[static_cast<std::size_t>(r)];
        if (c_.list->isRowHidden(r, {}) != hide) c_.list->setRowHidden(r, {}, hide);
    }
}

void ClipFilterBox::EnsureTexts() {
    const int rows = c_.model->rowCount();
    if (!textsReady_ || filter_.size() != static_cast<std::size_t>(rows)) {
        filter_.Read(Source(), Positions(0, rows));
        textsReady_ = true;
    }
}

int ClipFilterBox::shownRows() const {
    int n = 0;
    for (int r = 0; r < c_.model->rowCount(); ++r)
        if (!c_.list->isRowHidden(r, {})) ++n;
    return n;
}

}  // namespace sb::organize
