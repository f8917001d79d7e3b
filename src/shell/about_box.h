#pragma once
// The About window, also shown once as the start-up splash. Panel1 with the
// credits and links is hidden in the splash; the About menu items show it.
#include <QDialog>
#include <QUrl>

#include <functional>

class QFrame;
class QLabel;
class QPushButton;

namespace sb::shell {

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);

    QLabel* ProductName = nullptr;
    QLabel* Version = nullptr;
    QFrame* Panel1 = nullptr;
    QLabel* Credits = nullptr;
    QLabel* SupportLink = nullptr;
    QLabel* WebLink = nullptr;
    QLabel* BuildLine = nullptr;
    QPushButton* BitBtn1 = nullptr;

    // Opens a clicked link; the desktop's default handler unless replaced
    // (the main window may route it through its launcher).
    std::function<void(const QUrl&)> openLink;

    static constexpr const char* kSupportAddress = "mailto:support@scrapbinder.example.org";
    static constexpr const char* kWebAddress = "https://scrapbinder.example.org/";
};

}  // namespace sb::shell
