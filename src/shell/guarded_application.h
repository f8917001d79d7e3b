#pragma once
// The program's application object: an exception that escapes a handler is
// shown to the user instead of ending the program without a word.
#include <QApplication>
#include <QString>

#include <functional>

namespace sb::shell {

// Runs `deliver`; an exception escaping it is handed to `report` as its
// message and the event counts as not handled.
bool DeliverReportingExceptions(const std::function<bool()>& deliver,
                                const std::function<void(const QString&)>& report);

class GuardedApplication : public QApplication {
public:
    GuardedApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace sb::shell
