#pragma once
// Sounds: WAV files through Qt Multimedia when it is built in (opened on the
// first sound, sound_player.h), the desktop's beep otherwise and for every
// file that cannot be played.
#include "platform/desktop.h"
#include "platform/desktop/sound_player.h"

#include <memory>

namespace sb::platform {

class QtSound final : public Sound {
public:
    QtSound();
    ~QtSound() override;

    // A name that is no readable file (the defaults "None" and "Default"
    // included) beeps.
    void play(const std::string& file) override;

private:
    std::unique_ptr<SoundPlayer> player_;  // made on the first sound
};

}  // namespace sb::platform
