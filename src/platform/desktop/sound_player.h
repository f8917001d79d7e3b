#pragma once
// The player behind QtSound. Qt Multimedia lives in a library of its own
// (kSoundPlugin, next to the program) that is opened the first time a sound
// file is played: linked into the program, it and the audio libraries it
// brings (PulseAudio, codecs, Qt Network, Kerberos) cost every start some
// twenty shared objects, also for the many sessions that play no sound.
class QUrl;

namespace sb::platform {

class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // Plays a local WAV file; one that cannot be played beeps.
    virtual void play(const QUrl& file) = 0;
};

// The plugin's one entry point, `extern "C"`.
using CreateSoundPlayerFunction = SoundPlayer* (*)();
inline constexpr const char* kCreateSoundPlayerSymbol = "sb_create_sound_player";
inline constexpr const char* kSoundPlugin = "scrapbinder-sound.so";

// The plugin's entry point, the plugin opened from next to the running
// program on the first call and kept; nullptr (and the desktop's beep for
// every sound) when it is not there or cannot be loaded.
CreateSoundPlayerFunction LoadSoundPlugin();

}  // namespace sb::platform
