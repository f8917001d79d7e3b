#include "web/page_grab_runner.h"

#include "store/index_paths.h"
#include "store/ini_file.h"
#include "web/cache/cache_locations.h"

#include <QApplication>
#include <QEventLoop>
#include <QMetaObject>

#include <thread>

namespace sb::web {

std::string ReadCacheSetting(const std::filesystem::path& dataFolder) {
    const store::IniFile ini(dataFolder / store::kOptionFile);
    return ini.ReadString(cache::kCacheSettingSection, cache::kCacheSettingKey, "");
}

GrabResult RunGrabWithBusyCursor(GrabJob job) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    GrabResult result;
    QEventLoop loop;
    std::thread worker([&job, &result, &loop] {
        const auto locations = cache::ParseCacheSetting(job.cacheSetting, job.cacheRoot);
        const auto caches = cache::OpenCaches(locations, job.input.sourceUrl);
        result = GrabWebPage(job.input, *caches);
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    // Repaints and timers go on; input is held back, not dropped. A quit of
    // the application ends the loop early: the grab is still waited for.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    QApplication::restoreOverrideCursor();
    return result;
}

}  // namespace sb::web
