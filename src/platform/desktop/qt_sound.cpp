#include "platform/desktop/qt_sound.h"

#include <QApplication>
#include <QUrl>

#ifdef SB_HAVE_QT_MULTIMEDIA
#include <QSoundEffect>
#endif

#include <filesystem>

namespace sb::platform {

#ifdef SB_HAVE_QT_MULTIMEDIA
struct QtSound::Player {
    // One effect, reused: a new sound replaces one still playing, as a new
    // asynchronous play call would.
    QSoundEffect effect;
    Player() {
        QObject::connect(&effect, &QSoundEffect::statusChanged, &effect, [this] {
            if (effect.status() == QSoundEffect::Error) QApplication::beep();
        });
    }
};
#else
struct QtSound::Player {};
#endif

QtSound::QtSound() : player_(std::make_unique<Player>()) {}
QtSound::~QtSound() = default;

void QtSound::play(const std::string& file) {
    std::error_code ec;
    if (file.empty() || !std::filesystem::is_regular_file(file, ec)) {
        QApplication::beep();
        return;
    }
#ifdef SB_HAVE_QT_MULTIMEDIA
    const QUrl url = QUrl::fromLocalFile(QString::fromStdString(std::filesystem::absolute(file, ec).string()));
    if (player_->effect.source() == url && player_->effect.status() == QSoundEffect::Ready) {
        player_->effect.play();
        return;
    }
    player_->effect.setSource(url);
    // Loading is asynchronous; play() waits for it.
    player_->effect.play();
#else
    QApplication::beep();
#endif
}

}  // namespace sb::platform
