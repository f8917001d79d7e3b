// scrapbinder-sound.so: QtSound's player through Qt Multimedia (see sound_player.h).
#include "platform/desktop/sound_player.h"

#include <QApplication>
#include <QSoundEffect>
#include <QUrl>

namespace {

class EffectPlayer final : public sb::platform::SoundPlayer {
public:
    EffectPlayer() {
        QObject::connect(&effect_, &QSoundEffect::statusChanged, &effect_, [this] {
            if (effect_.status() == QSoundEffect::Error) QApplication::beep();
        });
    }

    void play(const QUrl& file) override {
        // One effect, reused: a new sound replaces one still playing, as a new
        // asynchronous play call would.
        if (effect_.source() == file && effect_.status() == QSoundEffect::Ready) {
            effect_.play();
            return;
        }
        effect_.setSource(file);
        // Loading is asynchronous; play() waits for it.
        effect_.play();
    }

private:
    QSoundEffect effect_;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) sb::platform::SoundPlayer* sb_create_sound_player() {
    return new EffectPlayer();
}
