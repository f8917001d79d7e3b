/*
 * The adapter implements capture::CaptureView by forwarding each call to the viewer, the list
 * controller, the desktop's window system or the clip session, all held by reference and none
 * owned, so each must outlive the adapter. Problems leave through two callbacks: damaged rule
 * files through deferMessage_, and failed or oversized stores through notify_. The adapter's only
 * state of its own is the set of rule files already reported.
 */
#pragma once
// What the capture sees of the main window, answered by the viewer, the
// list and the desktop.
#include "app/clip_session.h"
#include "capture/capture_view.h"
#include "app/switches.h"

#include <QString>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

class QWidget;

namespace sb::platform {
class WindowSystem;
}
namespace sb::browse {
class ClipListController;
class ClipViewer;
}  // namespace sb::browse

namespace sb::shell {

using app::Switches;

class CaptureViewAdapter final : public capture::CaptureView {
public:
    CaptureViewAdapter(QWidget* window, browse::ClipViewer& viewer, browse::ClipListController& list,
                       platform::WindowSystem& windows, const Switches& switches,
                       const std::filesystem::path& dataFolder, app::ClipSession& session,
                       std::function<void(const QString&)> deferMessage, std::function<void(const QString&)> notify);

    // Returns the window's own title while WritingOwnClip is set; otherwise the desktop's answer,
    // falling back to the window's own title only when the desktop gives an empty one and this
    // window is Qt's active window.
    std::string foregroundWindowTitle() const override;
    std::string viewerText() const override;
    void prepareForText() override;
    void showCapturedText(const std::string& plainText, const capture::RichText* rich) override;
    void showSourceUrl(const std::string& url) override;
    std::vector<std::string> categoryCaptions() const override;
    void selectHistoryNode(bool keepClipOnShow) override;
    void setHtmlPart(std::int32_t offset, std::int32_t length) override;
    // Fills the session's record buffer before the list inserts the row.
    void insertCapturedRow(const store::ClipRecord& record, std::int64_t contentLength,
                           std::int64_t recordCount) override;
    void showCapturedImage(const QImage& image) override;
    void reportDamagedRules(const std::string& file, const std::vector<std::string>& problems) override;
    void reportStoreFailure(const std::string& message) override;
    // Both sizes are rounded up to whole mebibytes, e.g. 5,242,881 bytes gives (5,242,881 +
    // 1,048,575) >> 20 = 6.
    void reportClipTooBig(std::uint64_t bytes, std::uint64_t limitBytes) override;

private:
    QWidget* window_;
    browse::ClipViewer& viewer_;
    browse::ClipListController& list_;
    platform::WindowSystem& windows_;
    const Switches& switches_;
    // A reference to the caller's path, which must outlive the adapter; it only prefixes the file
    // name in damaged-rule messages.
    const std::filesystem::path& dataFolder_;
    app::ClipSession& session_;
    std::function<void(const QString&)> deferMessage_;
    std::function<void(const QString&)> notify_;  // a tray message, never a box
    // Rule files already reported; a repeated insert fails, so each file is reported at most once
    // for the adapter's lifetime.
    std::set<std::string> reportedRuleFiles_;
};

}  // namespace sb::shell
