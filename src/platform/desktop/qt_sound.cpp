#include "platform/desktop/qt_sound.h"

#include "platform/desktop/sound_player.h"

#include <QApplication>
#include <QUrl>

#include <dlfcn.h>

#include <filesystem>

namespace sb::platform {

CreateSoundPlayerFunction LoadSoundPlugin() {
    // Opened once and never closed: the players' code lives in the plugin.
    static const CreateSoundPlayerFunction create = []() -> CreateSoundPlayerFunction {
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
        return reinterpret_cast<CreateSoundPlayerFunction>(::dlsym(handle, kCreateSoundPlayerSymbol));
    }();
    return create;
}

QtSound::QtSound() = default;
// The player (and a sound it still plays) ends with the platform, before the application.
QtSound::~QtSound() = default;

void QtSound::play(const std::string& file) {
    std::error_code ec;
    if (file.empty() || !std::filesystem::is_regular_file(file, ec)) {
        QApplication::beep();
        return;
    }
    if (!player_) {
        if (const CreateSoundPlayerFunction create = LoadSoundPlugin()) player_.reset(create());
    }
    if (!player_) {
        QApplication::beep();
        return;
    }
    player_->play(QUrl::fromLocalFile(QString::fromStdString(std::filesystem::absolute(file, ec).string())));
}

}  // namespace sb::platform
