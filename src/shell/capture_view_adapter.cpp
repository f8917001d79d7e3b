#include "shell/capture_view_adapter.h"

#include "browse/clip_list_controller.h"
#include "browse/clip_viewer.h"
#include "platform/desktop.h"

#include <QApplication>
#include <QWidget>

namespace sb::shell {

CaptureViewAdapter::CaptureViewAdapter(QWidget* window, browse::ClipViewer& viewer, browse::ClipListController& list,
                                       platform::WindowSystem& windows, const Switches& switches,
                                       const std::filesystem::path& dataFolder, app::ClipSession& session,
                                       std::function<void(const QString&)> deferMessage,
                                       std::function<void(const QString&)> notify)
    : window_(window), viewer_(viewer), list_(list), windows_(windows), switches_(switches), dataFolder_(dataFolder),
      session_(session), deferMessage_(std::move(deferMessage)), notify_(std::move(notify)) {}

std::string CaptureViewAdapter::foregroundWindowTitle() const {
    if (switches_.WritingOwnClip) return window_->windowTitle().toStdString();
    // The desktop knows first when the user switches away: Qt learns of it
    // one turn of the event loop later, and a copy made at once would be lost.
    const std::string desktop = windows_.foregroundWindowTitle();
    if (desktop.empty() && QApplication::activeWindow() == window_) return window_->windowTitle().toStdString();
    return desktop;
}

std::string CaptureViewAdapter::viewerText() const { return viewer_.viewerText(); }

void CaptureViewAdapter::prepareForText() { viewer_.PrepareForText(); }

void CaptureViewAdapter::showCapturedText(const std::string& plainText, const capture::RichText* rich) {
    viewer_.ShowCapturedText(plainText, rich);
}

void CaptureViewAdapter::showSourceUrl(const std::string& url) { viewer_.ShowSourceUrl(url); }

std::vector<std::string> CaptureViewAdapter::categoryCaptions() const { return list_.tree().categories(); }

void CaptureViewAdapter::selectHistoryNode(bool keepClipOnShow) { list_.selectHistoryNode(keepClipOnShow); }

void CaptureViewAdapter::setHtmlPart(std::int32_t offset, std::int32_t length) { viewer_.SetHtmlPart(offset, length); }

void CaptureViewAdapter::insertCapturedRow(const store::ClipRecord& record, std::int64_t contentLength,
                                           std::int64_t recordCount) {
    // The window's one record buffer holds the captured clip.
    session_.ShowCaptured(record);
    list_.insertCapturedRow(record, contentLength, recordCount);
}

void CaptureViewAdapter::showCapturedImage(const QImage& image) { viewer_.ShowCapturedImage(image); }

void CaptureViewAdapter::reportDamagedRules(const std::string& file, const std::vector<std::string>& problems) {
    // Once per file and session: a damaged rule would otherwise report itself
    // with every copy.
    if (!reportedRuleFiles_.insert(file).second) return;
    QString text = QStringLiteral("Some rules in \"%1\" are damaged and were skipped:")
                       .arg(QString::fromStdString((dataFolder_ / file).string()));
    for (const auto& p : problems) text += QStringLiteral("\n") + QString::fromStdString(p);
    deferMessage_(text);
}

void CaptureViewAdapter::reportStoreFailure(const std::string& message) {
    // A notice, not a box: with a full disk every copy fails, and a box in
    // front (titled "Scrapbinder") would make every later copy look like the
    // program's own and be dropped. The capture tells each kind of failure
    // once until it is stored again.
    notify_(QStringLiteral("A copied clip could not be stored.\n%1").arg(QString::fromStdString(message)));
}

void CaptureViewAdapter::reportClipTooBig(std::uint64_t bytes, std::uint64_t limitBytes) {
    auto megabytes = [](std::uint64_t b) { return QString::number((b + (1u << 20) - 1) >> 20); };
    notify_(QStringLiteral("A copy of %1 MB or more was not stored: clips are limited to %2 MB "
                           "(MaxClipMB in section [Capture] of option.ini).")
                .arg(megabytes(bytes), megabytes(limitBytes)));
}

}  // namespace sb::shell
