#pragma once
// Sounds: WAV files through Qt Multimedia when it is built in, the
// desktop's beep otherwise and for every file that cannot be played.
#include "platform/desktop.h"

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
    struct Player;
    std::unique_ptr<Player> player_;
};

}  // namespace sb::platform
