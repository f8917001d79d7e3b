#include "browse/clip_list_model.h"

#include <QMimeData>

#include <algorithm>
#include <set>

namespace sb::browse {

namespace {

constexpr const char* kCaptions[kClipColumnCount] = {
    "Title", "Size", "Date", "Sort", "Category", "Source Window", "Source URL ", "HotKey",
};

QString ToQString(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QString ClipColumnCaption(int column) {
    if (column < 0 || column >= kClipColumnCount) return {};
    return QString::fromLatin1(kCaptions[column]);
}

ClipListModel::ClipListModel(QObject* parent) : QAbstractTableModel(parent) {}

void ClipListModel::setKindIcons(std::vector<QIcon> icons) {
    kindIcons_ = std::move(icons);
    if (!rows_.empty())
        emit dataChanged(index(0, colTitle), index(rowCount() - 1, colTitle), {Qt::DecorationRole});
}

// rows_ holds the rows bottom to top, so that the captured clip's new top
// row is an append however long the history is.
ClipRow& ClipListModel::at(int row) { return rows_[rows_.size() - 1 - static_cast<std::size_t>(row)]; }
const ClipRow& ClipListModel::at(int row) const { return rows_[rows_.size() - 1 - static_cast<std::size_t>(row)]; }

void ClipListModel::fill(std::vector<ClipRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    std::reverse(rows_.begin(), rows_.end());
    endResetModel();
}

void ClipListModel::insertTop(ClipRow row) {
    beginInsertRows(QModelIndex(), 0, 0);
    rows_.push_back(std::move(row));
    endInsertRows();
}

void ClipListModel::sortByColumn(int column, bool ascending) {
    if (rows_.size() < 2) return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);

    // The permutation is needed anyway to move the persistent indexes (the
    // selection) along with their rows.
    std::reverse(rows_.begin(), rows_.end());  // to list order for the sort
    const std::vector<std::size_t> order = SortOrder(rows_, column, ascending);
    std::vector<ClipRow> sorted;
    sorted.reserve(rows_.size());
    std::vector<int> newRowOf(rows_.size());
    for (std::size_t to = 0; to < order.size(); ++to) {
        sorted.push_back(std::move(rows_[order[to]]));
        newRowOf[order[to]] = static_cast<int>(to);
    }
    rows_ = std::move(sorted);
    std::reverse(rows_.begin(), rows_.end());

    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& old : from)
        to.append(index(newRowOf[static_cast<std::size_t>(old.row())], old.column()));
    changePersistentIndexList(from, to);

    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void ClipListModel::setTitle(int row, const QString& text) {
    if (!validRow(row)) return;
    at(row).texts[colTitle] = text.toStdString();
    const QModelIndex at = index(row, colTitle);
    emit dataChanged(at, at, {Qt::DisplayRole, Qt::EditRole});
}

std::int64_t ClipListModel::recordPosition(int row) const {
    return validRow(row) ? at(row).position : -1;
}

int ClipListModel::rowOfPosition(std::int64_t position) const {
    const auto it = std::find_if(rows_.rbegin(), rows_.rend(), [&](const ClipRow& r) { return r.position == position; });
    return it == rows_.rend() ? -1 : static_cast<int>(it - rows_.rbegin());
}

const ClipRow* ClipListModel::rowAt(int row) const {
    return validRow(row) ? &at(row) : nullptr;
}

int ClipListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ClipListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kClipColumnCount;
}

QVariant ClipListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !validRow(index.row()) || index.column() < 0 || index.column() >= kClipColumnCount)
        return {};
    const ClipRow& row = at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return ToQString(row.text(index.column()));
    case Qt::EditRole:
        return index.column() == colTitle ? QVariant(ToQString(row.text(colTitle))) : QVariant();
    case Qt::DecorationRole:
        if (index.column() == colTitle && row.kind >= 0 && static_cast<std::size_t>(row.kind) < kindIcons_.size())
            return kindIcons_[static_cast<std::size_t>(row.kind)];
        return {};
    default:
        return {};
    }
}

QVariant ClipListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < kClipColumnCount)
        return ClipColumnCaption(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags ClipListModel::flags(const QModelIndex& index) const {
    if (!index.isValid() || !validRow(index.row())) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    // A picture's title is its file name: it is not edited in place.
    if (index.column() == colTitle && at(index.row()).kind != sb::store::ckBitmap)
        f |= Qt::ItemIsEditable;
    return f;
}

bool ClipListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() || index.column() != colTitle || !validRow(index.row()))
        return false;
    if (!(flags(index) & Qt::ItemIsEditable)) return false;
    emit titleEdited(index.row(), value.toString());
    return true;
}

QStringList ClipListModel::mimeTypes() const {
    return {QString::fromLatin1(kPositionsMimeType)};
}

QMimeData* ClipListModel::mimeData(const QModelIndexList& indexes) const {
    // A selected row contributes one index per column: list each row once,
    // in list order.
    std::set<int> rows;
    for (const QModelIndex& i : indexes)
        if (i.isValid() && validRow(i.row())) rows.insert(i.row());
    QByteArray text;
    for (int r : rows) {
        text += QByteArray::number(static_cast<qlonglong>(at(r).position));
        text += '\n';
    }
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(kPositionsMimeType), text);
    return mime;
}

}  // namespace sb::browse
