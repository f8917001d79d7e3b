#include "platform/desktop/qt_launcher.h"

#include <QDesktopServices>
#include <QProcess>
#include <QString>
#include <QUrl>

namespace sb::platform {

bool QtLauncher::startDetached(const std::filesystem::path& program) {
    if (program.empty()) return false;
    return QProcess::startDetached(QString::fromStdString(program.string()), {});
}

bool QtLauncher::openUrl(const std::string& url) {
    if (url.empty()) return false;
    // An address never holds control characters; one that does was not
    // meant as an address.
    for (const char c : url) {
        if (static_cast<unsigned char>(c) < 0x20) return false;
    }
    const QString text = QString::fromStdString(url);
    const QUrl target = url.front() == '/' ? QUrl::fromLocalFile(text) : QUrl::fromUserInput(text);
    if (!target.isValid()) return false;
    return QDesktopServices::openUrl(target);
}

}  // namespace sb::platform
