/*
 * Keeps the clip list's rows bottom to top in a ClipRowTable, so slot 0 is the bottom row and at()
 * turns a list row into a slot by reversing it, or through shownSlots_ while a filter is on. fill
 * reverses the top-first rows it is given and drops any filter; insertTop appends a slot, which
 * then becomes list row 0. setRowFilter and sortByColumn reorder the rows inside a layout change
 * and use MovedIndexes to move the persistent indexes (the view's selection and current row) to
 * the rows that now show the same slots. Title edits leave through titleEdited and come back
 * through setTitle.
 */
#include "browse/clip_list_model.h"

#include <QMimeData>

#include <algorithm>
#include <set>

namespace sb::browse {

namespace {

constexpr const char* kCaptions[kClipColumnCount] = {
    "Title", "Size", "Date", "Sort", "Category", "Source Window", "Source URL ", "HotKey",
};

QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The persistent indexes of `from`, each on the row now showing slot
// slotOf[i] (none for SIZE_MAX or a hidden slot); slotAt gives a row's slot
// among `slotCount`.
template <class SlotAt>
QModelIndexList MovedIndexes(const QAbstractItemModel& model, const QModelIndexList& from,
                             const std::vector<std::size_t>& slotOf, std::size_t slotCount, const SlotAt& slotAt) {
    // A slot that no shown row holds keeps -1, so an index that was on a now-hidden row becomes
    // invalid.
    std::vector<int> rowOfSlot(slotCount, -1);
    for (int r = 0; r < model.rowCount(); ++r) rowOfSlot[slotAt(r)] = r;
    QModelIndexList to;
    to.reserve(from.size());
    for (qsizetype i = 0; i < from.size(); ++i) {
        const std::size_t slot = slotOf[static_cast<std::size_t>(i)];
        const int row = slot == SIZE_MAX ? -1 : rowOfSlot[slot];
        to.append(row < 0 ? QModelIndex() : model.index(row, from[i].column()));
    }
    return to;
}

}  // namespace

QString ClipColumnCaption(int column) {
    if (column < 0 || column >= kClipColumnCount) return {};
    return QString::fromLatin1(kCaptions[column]);
}

ClipListModel::ClipListModel(QObject* parent) : QAbstractTableModel(parent) {}

void ClipListModel::setKindIcons(std::vector<QIcon> icons) {
    // Only the Title column carries an icon, so only that column is reported as changed.
    kindIcons_ = std::move(icons);
    if (!rows_.empty())
        emit dataChanged(index(0, colTitle), index(rowCount() - 1, colTitle), {Qt::DecorationRole});
}

// rows_ holds the rows bottom to top, so that the captured clip's new top
// row is an append however long the history is.
void ClipListModel::fill(std::vector<ClipRow> rows) {
    ClipRowTable table;
    for (const ClipRow& row : rows) table.push_back(row);
    fill(std::move(table));
}

void ClipListModel::fill(ClipRowTable rows) {
    beginResetModel();
    rows_ = std::move(rows);
    // Rows arrive top first. For A,B,C with A on top, the slots become C,B,A, and at(0) = 3-1-0 =
    // 2 gives A.
    rows_.reverse();
    filtered_ = false;
    hidden_.clear();
    shownSlots_.clear();
    endResetModel();
    emit allRowsReset();
}

void ClipListModel::insertTop(ClipRow row) {
    beginInsertRows(QModelIndex(), 0, 0);
    rows_.push_back(row);
    // A new row is shown until the filter is applied again.
    if (filtered_) {
        // The new slot gets a hidden_ flag, and its slot goes to the front of shownSlots_ as list
        // row 0.
        hidden_.push_back(0);
        shownSlots_.insert(shownSlots_.begin(), static_cast<std::uint32_t>(rows_.size() - 1));
    }
    endInsertRows();
    // These numbers count over all rows. With a filter on, row 0 is also the first shown row, so
    // the same numbers hold for the view.
    emit allRowsInserted(0, 1);
}

void ClipListModel::collectShownSlots() {
    shownSlots_.clear();
    // Walking the slots from the highest down gives shownSlots_ in top-first order.
    for (std::size_t slot = rows_.size(); slot-- > 0;)
        if (!hidden_[slot]) shownSlots_.push_back(static_cast<std::uint32_t>(slot));
}

void ClipListModel::setRowFilter(const std::vector<char>& shown) {
    // A vector whose size differs from the row count, the empty one included, means show every
    // row. With no filter on, that case changes nothing and sends no signals.
    const bool all = shown.size() != rows_.size() || std::all_of(shown.begin(), shown.end(), [](char c) { return c; });
    if (all && !filtered_) return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::NoLayoutChangeHint);
    // The slots of the rows the persistent indexes (selection, current row) are on.
    const QModelIndexList from = persistentIndexList();
    std::vector<std::size_t> slotOf;
    slotOf.reserve(static_cast<std::size_t>(from.size()));
    // The slots are taken before hidden_ changes, because at() reads the filter state.
    for (const QModelIndex& old : from) slotOf.push_back(validRow(old.row()) ? at(old.row()) : SIZE_MAX);

    if (all) {
        filtered_ = false;
        hidden_.clear();
        shownSlots_.clear();
    } else {
        filtered_ = true;
        hidden_.assign(rows_.size(), 0);
        // shown is in list order, and list row k is slot size-1-k. For 3 rows and shown {1,0,1},
        // hidden_ becomes {0,1,0} and shownSlots_ becomes {2,0}.
        for (std::size_t k = 0; k < shown.size(); ++k) hidden_[rows_.size() - 1 - k] = shown[k] ? 0 : 1;
        collectShownSlots();
    }

    // This slotAt reads the new filter state, so each slot maps to its new row or to none.
    changePersistentIndexList(from, MovedIndexes(*this, from, slotOf, rows_.size(), [this](int r) { return at(r); }));
    emit layoutChanged({}, QAbstractItemModel::NoLayoutChangeHint);
}

std::int64_t ClipListModel::allRecordPosition(int allRow) const {
    if (allRow < 0 || allRow >= allRowCount()) return -1;
    // allRow counts over every row from the top, whatever is hidden.
    return rows_.position(rows_.size() - 1 - static_cast<std::size_t>(allRow));
}

int ClipListModel::allRowOf(int row) const {
    return validRow(row) ? static_cast<int>(rows_.size() - 1 - at(row)) : -1;
}

void ClipListModel::sortByColumn(int column, bool ascending) {
    // With fewer than two rows no order can change, and no layout signals are sent.
    if (rows_.size() < 2) return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);

    // The permutation is needed anyway to move the persistent indexes (the
    // selection) along with their rows.
    const QModelIndexList from = persistentIndexList();
    std::vector<std::size_t> oldAllRow;
    oldAllRow.reserve(static_cast<std::size_t>(from.size()));
    for (const QModelIndex& old : from) oldAllRow.push_back(static_cast<std::size_t>(allRowOf(old.row())));

    rows_.reverse();  // to list order for the sort
    const std::vector<std::size_t> order = rows_.sortOrder(column, ascending);
    std::vector<std::size_t> newAllRowOf(rows_.size());
    // order[to] is the old list row that now stands at list row to, and newAllRowOf is its
    // inverse.
    for (std::size_t to = 0; to < order.size(); ++to) newAllRowOf[order[to]] = to;
    rows_.permute(order);
    rows_.reverse();
    if (filtered_) {
        std::vector<char> hidden(hidden_.size());
        const std::size_t n = hidden_.size();
        // The flags follow their rows: new list row to takes the flag of old list row order[to],
        // and both are turned into slots by n-1-. For n=3 and order {2,0,1}: hidden[2]=hidden_[0],
        // hidden[1]=hidden_[2], hidden[0]=hidden_[1].
        for (std::size_t to = 0; to < n; ++to) hidden[n - 1 - to] = hidden_[n - 1 - order[to]];
        hidden_ = std::move(hidden);
        collectShownSlots();
    }

    std::vector<std::size_t> slotOf;
    slotOf.reserve(oldAllRow.size());
    // An old all-row goes to its new all-row and then to that row's slot.
    for (std::size_t a : oldAllRow) slotOf.push_back(a == SIZE_MAX ? SIZE_MAX : rows_.size() - 1 - newAllRowOf[a]);
    changePersistentIndexList(from, MovedIndexes(*this, from, slotOf, rows_.size(), [this](int r) { return at(r); }));

    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    emit allRowsReordered();
}

void ClipListModel::setTitle(int row, const QString& text) {
    if (!validRow(row)) return;
    // The list row becomes a slot first. setText keeps the other columns and stores a fresh copy
    // of the row's texts.
    rows_.setText(at(row), colTitle, text.toStdString());
    const QModelIndex changed = index(row, colTitle);
    emit dataChanged(changed, changed, {Qt::DisplayRole, Qt::EditRole});
    // The filter box gets the all-row number, not the shown row.
    emit allRowChanged(allRowOf(row));
}

std::int64_t ClipListModel::recordPosition(int row) const {
    return validRow(row) ? rows_.position(at(row)) : -1;
}

int ClipListModel::rowOfPosition(std::int64_t position) const {
    // This is a linear scan over the shown rows only, so a record on a hidden row gives -1.
    for (int row = 0; row < rowCount(); ++row)
        if (rows_.position(at(row)) == position) return row;
    return -1;
}

std::optional<ClipRow> ClipListModel::rowAt(int row) const {
    if (!validRow(row)) return std::nullopt;
    return rows_[at(row)];
}

int ClipListModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return static_cast<int>(filtered_ ? shownSlots_.size() : rows_.size());
}

int ClipListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kClipColumnCount;
}

QVariant ClipListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !validRow(index.row()) || index.column() < 0 || index.column() >= kClipColumnCount)
        return {};
    const std::size_t slot = at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return ToQString(rows_.text(slot, index.column()));
    case Qt::EditRole:
        return index.column() == colTitle ? QVariant(ToQString(rows_.text(slot, colTitle))) : QVariant();
    case Qt::DecorationRole: {
        const std::int32_t kind = rows_.kind(slot);
        // The kind is used as an index into kindIcons_. A negative kind or one past the icons gets
        // no icon.
        if (index.column() == colTitle && kind >= 0 && static_cast<std::size_t>(kind) < kindIcons_.size())
            return kindIcons_[static_cast<std::size_t>(kind)];
        return {};
    }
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
    // Rows that do not exist get no flags, which also keeps them from being selected or dragged.
    if (!index.isValid() || !validRow(index.row())) return Qt::NoItemFlags;
    // A flat list: saying so spares the tree view a look-up per row for
    // expanded children each time it lays the rows out.
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren;
    // A picture's title is its file name: it is not edited in place.
    if (index.column() == colTitle && rows_.kind(at(index.row())) != sb::store::ckBitmap)
        f |= Qt::ItemIsEditable;
    return f;
}

bool ClipListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() || index.column() != colTitle || !validRow(index.row()))
        return false;
    // This check goes through flags, so picture titles are refused here too. The model's text is
    // not changed until setTitle is called.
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
    // std::set drops the duplicate indexes of a row's columns and orders the rows ascending, which
    // is list order, top first.
    for (const QModelIndex& i : indexes)
        if (i.isValid() && validRow(i.row())) rows.insert(i.row());
    QByteArray text;
    // Without a source function the data holds only position lines.
    if (dragSource_) {
        const std::string source = dragSource_();
        text += kSourceLine;
        text += QByteArray(source.data(), static_cast<qsizetype>(source.size()));
        text += '\n';
    }
    for (int r : rows) {
        // This writes the record number that recordPosition would give, not the Sort text, which
        // is one more.
        text += QByteArray::number(static_cast<qlonglong>(rows_.position(at(r))));
        text += '\n';
    }
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(kPositionsMimeType), text);
    return mime;
}

}  // namespace sb::browse
