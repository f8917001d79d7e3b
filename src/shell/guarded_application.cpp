/*
 * Every event Qt delivers passes through GuardedApplication::notify, which catches any exception
 * escaping a handler and shows its text in a critical message box instead of letting it leave the
 * event loop.
 */
#include "shell/guarded_application.h"

#include <QMessageBox>

#include <exception>

namespace sb::shell {

bool DeliverReportingExceptions(const std::function<bool()>& deliver,
                                const std::function<void(const QString&)>& report) {
    try {
        return deliver();
    } catch (const std::exception& e) {
        report(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        report(QStringLiteral("An unknown error occurred."));
    }
    // After an exception the event is reported as not handled.
    return false;
}

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    // The box has no parent, so it appears even when the failing handler belongs to a window being
    // torn down.
    return DeliverReportingExceptions([&] { return QApplication::notify(receiver, event); },
                                      [](const QString& text) {
                                          QMessageBox::critical(nullptr, QStringLiteral("Scrapbinder"), text);
                                      });
}

}  // namespace sb::shell
