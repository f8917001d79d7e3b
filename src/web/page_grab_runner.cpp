#include "web/page_grab_runner.h"

#include "store/index_paths.h"
#include "store/ini_file.h"
#include "web/cache/cache_locations.h"

#include <QApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QProgressDialog>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <climits>
#include <thread>

namespace sb::web {
namespace {

// How long a grab runs before the progress window shows.
constexpr int kProgressDelayMs = 400;
constexpr int kProgressTickMs = 100;

}  // namespace

std::string ReadCacheSetting(const std::filesystem::path& dataFolder) {
    const store::IniFile ini(dataFolder / store::kOptionFile);
    return ini.ReadString(cache::kCacheSettingSection, cache::kCacheSettingKey, "");
}

GrabResult RunGrab(GrabJob job, QWidget* parent) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    GrabResult result;
    GrabProgress progress;
    std::atomic<bool> done{false};
    QEventLoop loop;
    std::thread worker([&job, &result, &progress, &done, &loop] {
        std::unique_ptr<cache::UrlCache> caches;
        if (job.openCaches) {
            caches = job.openCaches();
        } else {
            const auto locations = cache::ParseCacheSetting(job.cacheSetting, job.cacheRoot, job.home);
            caches = cache::OpenCaches(locations, job.input.sourceUrl);
        }
        result = GrabWebPage(job.input, *caches, &progress);
        done.store(true);
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });

    // Repaints and timers go on; input is held back, not dropped.
    QTimer::singleShot(kProgressDelayMs, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!done.load()) {
        // The quit the worker posts when it is done has not been handled
        // yet: it ends this loop.
        QProgressDialog dialog(QString::fromUtf8(kGrabProgressText), QString::fromUtf8(kGrabStopButton), 0, 0, parent);
        dialog.setWindowTitle(QStringLiteral("Scrapbinder"));
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.setAutoClose(false);
        dialog.setAutoReset(false);
        dialog.setMinimumDuration(0);
        QObject::connect(&dialog, &QProgressDialog::canceled, &dialog, [&progress, &dialog] {
            progress.stop.store(true);
            dialog.setLabelText(QStringLiteral("Stopping..."));
        });
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, &dialog, [&progress, &dialog] {
            const auto total = static_cast<int>(std::min<std::size_t>(progress.references.load(), INT_MAX));
            if (total == 0) return;
            dialog.setMaximum(total);
            dialog.setValue(static_cast<int>(std::min<std::size_t>(progress.handled.load(), total)));
        });
        tick.start(kProgressTickMs);
        dialog.show();
        loop.exec();
    }
    // A quit of the application ends the loops early: the grab is told to
    // stop, and waited for.
    if (!done.load()) progress.stop.store(true);
    worker.join();
    QApplication::restoreOverrideCursor();
    return result;
}

}  // namespace sb::web
