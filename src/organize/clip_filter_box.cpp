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
    // The rows changed: the texts are read again for the next filtering.
    connect(c_.model, &QAbstractItemModel::modelReset, this, [this] { ListChanged(); });
    connect(c_.model, &QAbstractItemModel::layoutChanged, this, [this] { ListChanged(); });
    connect(c_.model, &QAbstractItemModel::rowsInserted, this, [this] { ListChanged(); });
}

bool ClipFilterBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == box_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        box_->clear();
        c_.list->setFocus(Qt::OtherFocusReason);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void ClipFilterBox::ListChanged() {
    textsReady_ = false;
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
    if (!textsReady_ || filter_.size() != static_cast<std::size_t>(rows)) {
        std::vector<std::int64_t> positions(static_cast<std::size_t>(rows));
        for (int r = 0; r < rows; ++r) positions[static_cast<std::size_t>(r)] = c_.model->recordPosition(r);
        filter_.Reset(FilterTexts(c_.data->env(), c_.data->File(store::kBufferFile),
                                  store::IndexPathFromPrefix(c_.view->IndexPrefix), positions));
        textsReady_ = true;
    }
    const std::vector<char>& shown = filter_.Apply(box_->text().toStdString());
    for (int r = 0; r < rows; ++r) {
        const bool hide = !shown[static_cast<std::size_t>(r)];
        if (c_.list->isRowHidden(r, {}) != hide) c_.list->setRowHidden(r, {}, hide);
    }
}

int ClipFilterBox::shownRows() const {
    int n = 0;
    for (int r = 0; r < c_.model->rowCount(); ++r)
        if (!c_.list->isRowHidden(r, {})) ++n;
    return n;
}

}  // namespace sb::organize
