#pragma once
// The signals with which a session or a terminal ends a program (SIGTERM
// at logout, shutdown or from a service manager, SIGINT from Ctrl+C, SIGHUP
// when the terminal goes), turned into a Qt signal on the thread that made
// the watcher, so that the program can end as its Exit command does.
#include <QObject>

class QSocketNotifier;

namespace sb::platform {

class TerminationSignals final : public QObject {
    Q_OBJECT
public:
    // Takes over the three signals for the life of the object (one object
    // at a time). ok() is false when that could not be done; the signals
    // then keep their default action.
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    bool ok() const { return notifier_ != nullptr; }

signals:
    // Sent once, for the first of the signals. From then on they have
    // their default action again, so a second one ends a program that
    // does not get to its end.
    void received(int signalNumber);

private:
    void readPipe();

    QSocketNotifier* notifier_ = nullptr;
    bool told_ = false;
};

}  // namespace sb::platform
