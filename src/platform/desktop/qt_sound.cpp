#include "platform/desktop/qt_sound.h"

#include "platform/desktop/sound_player.h"

#include <QApplication>
#include <QUrl>

#include <dlfcn.h>

#include <filesystem>

namespace sb::platform {

SoundPlayer* LoadSoundPlayer() {
    // Opened once and kept: the player's code lives in the plugin.
    static SoundPlayer* player = []() -> SoundPlayer* {
        std::error_code ec;
        const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
        if (ec) return nullptr;
        const std::filesystem::path plugin = self.parent_path() / kSoundPlugin;
        if (!std::filesystem::exists(plugin, ec)) return nullptr;  // built without Qt Multimedia
        void* handle = ::dlopen(plugin.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            qWarning("Scrapbinder: sounds cannot be played (%s); the desktop's beep stands in.", ::dlerror());
            return nullptr;
        }
        const auto create = reinterpret_cast<CreateSoundPlayerFunction>(::dlsym(handle, kCreateSoundPlayerSymbol));
        return create ? create() : nullptr;
    }();
    return player;
}

QtSound::QtSound() = default;
QtSound::~QtSound() = default;

void QtSound::play(const std::string& file) {
    std::error_code ec;
    if (file.empty() || !std::filesystem::is_regular_file(file, ec)) {
        QApplication::beep();
        return;
    }
    SoundPlayer* player = LoadSoundPlayer();
    if (!player) {
        QApplication::beep();
        return;
    }
    player->play(QUrl::fromLocalFile(QString::fromStdString(std::filesystem::absolute(file, ec).string())));
}

}  // namespace sb::platform
