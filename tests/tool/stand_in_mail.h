#pragma once
// A stand-in "xdg-email" put first on PATH: it records its arguments (one
// per NUL-ended field) and ends with the code the test asks for.
#include "support/temp_folder.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <filesystem>

namespace sb::test {

class StandInMail {
public:
    explicit StandInMail(int exitCode = 0) : folder_("sbmail") {
        folder_.write("bin/xdg-email", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"" +
                                           (folder_ / "args").string() + "\"\nexit " + std::to_string(exitCode) + "\n");
        std::filesystem::permissions(folder_ / "bin/xdg-email", std::filesystem::perms::owner_all);
        oldPath_ = qgetenv("PATH");
        qputenv("PATH", QByteArray::fromStdString((folder_ / "bin").string()) + ":" + oldPath_);
    }
    ~StandInMail() { qputenv("PATH", oldPath_); }

    bool called() const { return std::filesystem::exists(folder_ / "args"); }
    QStringList arguments() const {
        QStringList out;
        const std::string bytes = folder_.read("args");
        std::size_t start = 0;
        for (std::size_t i = 0; i < bytes.size(); ++i)
            if (bytes[i] == '\0') {
                out << QString::fromStdString(bytes.substr(start, i - start));
                start = i + 1;
            }
        return out;
    }
    // The value after an option such as "--attach".
    QString value(const QString& option) const {
        const QStringList args = arguments();
        const qsizetype i = args.indexOf(option);
        return i >= 0 && i + 1 < args.size() ? args[i + 1] : QString();
    }

private:
    TempFolder folder_;
    QByteArray oldPath_;
};

}  // namespace sb::test
