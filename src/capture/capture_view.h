#pragma once
// What the capture needs from the main window: its viewer, tree and list.
#include "capture/rich_text.h"
#include "store/clip_record.h"

#include <QImage>

#include <cstdint>
#include <string>
#include <vector>

namespace sb::capture {

class CaptureView {
public:
    virtual ~CaptureView() = default;

    // Title of the window in front; the main window's own caption when it is
    // the active window (its new caption may not have reached the desktop yet).
    virtual std::string foregroundWindowTitle() const = 0;
    // The plain text the viewer holds (the clip on show).
    virtual std::string viewerText() const = 0;
    // Tool bars visible, Item Manager and delete buttons off, first tab on.
    virtual void prepareForText() = 0;
    // The new clip into the viewer: rich text when `rich` is given.
    virtual void showCapturedText(const std::string& plainText, const RichText* rich) = 0;
    virtual void showSourceUrl(const std::string& url) = 0;
    // Captions of the categories (children of the history node), in order.
    virtual std::vector<std::string> categoryCaptions() const = 0;
    // Selects the history node; the tree handler sets the view and refills
    // the list when the selection changed. With `keepClipOnShow` the viewer
    // keeps the text the capture has just shown there.
    virtual void selectHistoryNode(bool keepClipOnShow) = 0;
    virtual void setHtmlPart(std::int32_t offset, std::int32_t length) = 0;
    // The new clip's row at the top of the list, selected alone.
    virtual void insertCapturedRow(const store::ClipRecord& record, std::int64_t contentLength,
                                   std::int64_t recordCount) = 0;
    virtual void showCapturedImage(const QImage& image) = 0;
    // Damaged rule lines that were skipped, and store failures that cost a
    // clip: the window tells the user.
    virtual void reportDamagedRules(const std::string& file, const std::vector<std::string>& problems) = 0;
    virtual void reportStoreFailure(const std::string& message) = 0;
    // A copy of `bytes` (at least) was larger than `limitBytes` and was not
    // stored: the user is told once for it, without stopping further copies.
    virtual void reportClipTooBig(std::uint64_t /*bytes*/, std::uint64_t /*limitBytes*/) {}
};

}  // namespace sb::capture
