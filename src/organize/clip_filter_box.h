#pragma once
// The filter box above the clip list: typing narrows the rows of the view on
// show to those whose title or text holds the typed text (without regard to
// case); Ctrl+K puts the keyboard in it, Esc empties it. It only narrows the
// list model's rows: nothing is written, and a new fill of the list is
// filtered again.
#include "organize/clip_filter.h"
#include "organize/organize_context.h"

#include <QObject>

class QLineEdit;
class QShortcut;

namespace sb::organize {

class ClipFilterBox : public QObject {
    Q_OBJECT
public:
    ClipFilterBox(OrganizeContext context, QObject* parent);

    // Puts the box above the list (in the list's panel) and its keys in the window.
    void Connect();

    QLineEdit* box() const { return box_; }
    // Rows shown now.
    int shownRows() const;
    // Whether the rows' texts are read, so that the next keystroke only matches.
    bool textsReady() const { return textsReady_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Apply();
    void EnsureTexts();
    // Reads the texts a while after the window is shown or its list filled,
    // if the window is still up, so that Ctrl+K and the first letter find them.
    void PrepareSoon();
    void ListChanged();
    ClipFilter::Source Source() const;
    // The record positions of all the list's rows [first, end), shown or not.
    std::vector<std::int64_t> Positions(int first, int end) const;

    OrganizeContext c_;
    QLineEdit* box_ = nullptr;
    ClipFilter filter_;
    bool textsReady_ = false;
};

}  // namespace sb::organize
