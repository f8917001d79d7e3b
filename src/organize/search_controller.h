#pragma once
// Search...: the rule through the Category Manager with its scope panel, the
// scan over the chosen index files in steps (the window stays responsive; a
// progress box appears after about 200 ms and Esc or its button stops the
// search, keeping what was found), then the Search Results view.
//
// The search's rule block lives only in memory: keyword.dat is never
// written by a search, so a crash cannot leave a stray block in it.
#include "organize/organize_context.h"

#include <QObject>
#include <QPointer>

#include <optional>

namespace sb::organize {

class TForm2;

class SearchController : public QObject {
    Q_OBJECT
public:
    SearchController(OrganizeContext context, QObject* parent);

    void SpeedButton11Click();

    TForm2* dialog() const;
    bool running() const { return running_; }
    // Records looked at in one step between two turns of the event loop.
    void setStepRecords(std::int64_t n) { stepRecords_ = n; }

private:
    void Finish(int result);
    void Run(const store::LineList& rule, bool allCategories);

    OrganizeContext c_;
    QPointer<TForm2> dialog_;
    std::optional<app::ScopedBusy> busy_;
    bool running_ = false;
    std::int64_t stepRecords_ = 4096;
};

}  // namespace sb::organize
