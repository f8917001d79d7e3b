#pragma once
// The clip list's rows as a table model for the list view. The rows are kept
// in a ClipRowTable; their texts stay UTF-8 and become QStrings only when the
// view asks for them, which keeps a list of 100,000 clips small.
#include "browse/clip_rows.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sb::browse {

class ClipListModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    // Drag data: a line naming the list the rows come from (kSourceLine and
    // what setDragSource gives), then the record positions of the dragged
    // rows, one decimal number a line.
    static constexpr const char* kPositionsMimeType = "application/x-scrapbinder-clip-positions";
    static constexpr const char* kSourceLine = "list ";

    explicit ClipListModel(QObject* parent = nullptr);

    // Names the list on show in drag data (the view's index file, so the data
    // folder too): a drop can then refuse rows of a list no longer on show.
    void setDragSource(std::function<std::string()> source) { dragSource_ = std::move(source); }

    // Row icons by ClipKind (text, rich text, HTML, image, HTML with rich text).
    void setKindIcons(std::vector<QIcon> icons);

    // Replaces every row at once (one reset, so the view redraws once).
    void fill(std::vector<ClipRow> rows);
    void fill(ClipRowTable rows);
    // Puts a newly captured clip's row on top.
    void insertTop(ClipRow row);
    // Sorts the rows by a column (see CompareRows); rows that compare equal
    // keep their order. Persistent indexes follow their rows, so the view's
    // selection stays on the same clips.
    void sortByColumn(int column, bool ascending);
    // New text of the Title column after a title edit was saved.
    void setTitle(int row, const QString& text);

    // The filter box's rows: `shown` holds a flag for every row in list order
    // (as allRecordPosition numbers them); only the flagged rows are rows of
    // the model then, so the view never walks the hidden ones. An empty
    // vector shows every row. The selection stays on the rows still shown.
    void setRowFilter(const std::vector<char>& shown);
    bool filtered() const { return filtered_; }
    // Every row, shown or not, in list order (top first).
    int allRowCount() const { return static_cast<int>(rows_.size()); }
    std::int64_t allRecordPosition(int allRow) const;
    // The place in that order of a (shown) row, -1 for none.
    int allRowOf(int row) const;

    // Record number of a row in the view's index file (its Sort value - 1);
    // -1 for a row that does not exist.
    std::int64_t recordPosition(int row) const;
    // The row that shows record `position`, or -1.
    int rowOfPosition(std::int64_t position) const;
    // A copy of the row, none for a row that does not exist.
    std::optional<ClipRow> rowAt(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // An edit of the Title column is only reported (titleEdited); the window
    // saves it into the record and then calls setTitle.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;

signals:
    void titleEdited(int row, const QString& newText);
    // Changes of all the rows (allRowCount's), for the filter box: a new
    // fill (the filter is gone), a new order, rows inserted, a row's text.
    void allRowsReset();
    void allRowsReordered();
    void allRowsInserted(int first, int count);
    void allRowChanged(int allRow);

private:
    // Not through the virtual rowCount: the view asks this of every row it lays out.
    bool validRow(int row) const {
        return row >= 0 && static_cast<std::size_t>(row) < (filtered_ ? shownSlots_.size() : rows_.size());
    }

    // The slot in rows_ of a list row.
    std::size_t at(int row) const {
        return filtered_ ? shownSlots_[static_cast<std::size_t>(row)] : rows_.size() - 1 - static_cast<std::size_t>(row);
    }
    // shownSlots_ from hidden_.
    void collectShownSlots();

    ClipRowTable rows_;  // bottom row first
    bool filtered_ = false;
    std::vector<char> hidden_;               // by slot, while filtered
    std::vector<std::uint32_t> shownSlots_;  // the slots of the rows shown, top first, while filtered
    std::vector<QIcon> kindIcons_;
    std::function<std::string()> dragSource_;
};

// Column captions, by column number ("Source URL " ends with a blank).
QString ClipColumnCaption(int column);

}  // namespace sb::browse
