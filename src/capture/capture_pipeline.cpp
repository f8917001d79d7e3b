#include "capture_pipeline.h"

#include "capture/auto_title.h"
#include "capture/filing_rules.h"
#include "capture/rtf_reader.h"
#include "platform/clipboard.h"
#include "platform/desktop.h"
#include "platform/html_format.h"
#include "store/clip_index_file.h"
#include "store/image_files.h"
#include "store/index_paths.h"

#include <QDateTime>
#include <QImageReader>
#include <QLocale>
#include <QPainter>
#include <QRegularExpression>

#include <limits>

namespace sb::capture {
namespace {

// The picture's rows as the BMP writer reads them. A decoded picture is
// 32-bit already in most cases, so the writer takes its rows as they are
// (no RGB copy of 6 MB for a 1080p picture); `held` keeps a converted one.
// BMP keeps no transparency: the writer lays transparent areas (black
// underneath in most pictures) onto white, as they look on a page.
store::PixelRows RowsOf(const QImage& image, QImage& held) {
    store::PixelLayout layout = store::PixelLayout::Rgb24;
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    // 0xAARRGGBB words: bytes blue, green, red, alpha.
    if (image.hasAlphaChannel()) {
        held = image.convertToFormat(QImage::Format_ARGB32);
        layout = store::PixelLayout::Bgra32;
    } else {
        held = image.convertToFormat(QImage::Format_RGB32);
        layout = store::PixelLayout::Bgrx32;
    }
#else
    held = QImage(image.size(), QImage::Format_RGB888);
    held.fill(Qt::white);
    QPainter painter(&held);
    painter.drawImage(0, 0, image);
#endif
    return {held.width(), held.height(), held.constBits(), static_cast<std::size_t>(held.bytesPerLine()), layout};
}

}  // namespace

namespace {

// The record keeps 19 bytes of the date. Forms from the user's own (short
// date, two blanks, long time) to shorter ones; the first that fits is used,
// so the seconds are always kept and two clips a second apart never share a
// text (their page folders are named after it).
// The patterns are compiled once: every capture dates its clip, and
// compiling them each time was most of the date's cost.
QString WithoutTimeZone(QString format) {
    static const QRegularExpression timeZone(QStringLiteral("\\s*[(\\[]?t+[)\\]]?\\s*"));
    format.remove(timeZone);
    return format.trimmed();
}

QString TwoDigitYear(QString format) {
    static const QRegularExpression longYear(QStringLiteral("y{3,}"));
    format.replace(longYear, QStringLiteral("yy"));
    return format;
}

}  // namespace

std::string CaptureDateText(const QLocale& locale, const QDateTime& now) {
    const QString shortDate = locale.dateFormat(QLocale::ShortFormat);
    const QString longTime = WithoutTimeZone(locale.timeFormat(QLocale::LongFormat));
    const QString time24 = QStringLiteral("HH:mm:ss");
    const std::pair<QString, QString> forms[] = {
        {shortDate, longTime},
        {TwoDigitYear(shortDate), longTime},
        {TwoDigitYear(shortDate), time24},
    };
    for (const QLatin1StringView gap : {QLatin1StringView("  "), QLatin1StringView(" ")}) {
        for (const auto& [date, time] : forms) {
            const std::string text =
                (locale.toString(now.date(), date) + gap + locale.toString(now.time(), time)).toStdString();
            if (text.size() < store::layout::DateTextLen) return text;
        }
    }
    // Digits of some scripts take two or three bytes each.
    return QLocale::c().toString(now, QStringLiteral("yy-MM-dd HH:mm:ss")).toStdString();
}

std::string CaptureDateText() { return CaptureDateText(QLocale::system(), QDateTime::currentDateTime()); }

CapturePipeline::CapturePipeline(const store::DataFolder& data, store::ClipBuffer& buffer, Switches& switches,
                                 const settings::Options& options, RuleTables tables, platform::Clipboard& clipboard,
                                 platform::Sound& sound, CaptureView& view)
    : data_(data),
      buffer_(buffer),
      switches_(switches),
      options_(options),
      tables_(tables),
      clipboard_(clipboard),
      sound_(sound),
      view_(view) {
    // Qt decodes no picture above 128 MB (a 6000 x 6000 screenshot): the
    // limit is raised for the clipboard and the viewer alike.
    QImageReader::setAllocationLimit(kPictureDecodeLimitMB);
}

void CapturePipeline::OnClipboardChange() { OnClipboardChange(clipboard_.snapshot()); }

void CapturePipeline::OnClipboardChange(const platform::ClipboardSnapshot& clip) {
    using platform::SnapshotOutcome;
    const platform::ClipboardFormats& formats = clip.formats;
    // The owner left (nothing on offer), a password manager copied a secret,
    // or the change could not be read whole from one owner (it changed hands
    // or did not answer): none of them is a copy to keep.
    if (formats.none() || formats.secret) return;
    if (clip.outcome == SnapshotOutcome::OwnerChanged || clip.outcome == SnapshotOutcome::TimedOut) return;
    if (!switches_.CaptureEnabled || switches_.Busy) {
        if (options_.DisablePlay) sound_.play(options_.DisableWav);
        return;
    }
    if (clip.outcome == SnapshotOutcome::TooBig) {
        view_.reportClipTooBig(clip.tooBigBytes, static_cast<std::uint64_t>(options_.MaxClipMB) << 20);
        return;
    }
    if (formats.text || formats.html) {
        CaptureText(clip);
    } else if (formats.image) {
        CaptureBitmap(clip);
    }
}

bool CapturePipeline::IsOwnWrite(const platform::ClipboardSnapshot& clip) const {
    // Qt reports the program's own writes inside the write itself.
    return clip.ownWrite || switches_.WritingOwnClip;
}

void CapturePipeline::StoreText(const std::string& text, const std::string& sourceWindow) {
    if (!switches_.CaptureEnabled || switches_.Busy) return;
    platform::ClipboardSnapshot clip;
    clip.formats.text = true;
    clip.text = text;
    CaptureText(clip, &sourceWindow);
}

bool CapturePipeline::IsNewClipboardContent(const platform::ClipboardSnapshot& clip) {
    if (IsOwnWrite(clip) && !switches_.StoreOwnWrite) return false;
    if (clip.formats.rtf) return store::UpToNul(clip.rtf) != buffer_.LastRtf();
    if (clip.formats.html) return store::UpToNul(clip.htmlFormat) != buffer_.LastHtml();
    const std::string shown = view_.viewerText();
    return shown.empty() || shown != clip.text;
}

void CapturePipeline::CaptureText(const platform::ClipboardSnapshot& clip, const std::string* givenSource) {
    if (!givenSource && !IsNewClipboardContent(clip)) return;
    const std::string foreground = givenSource ? *givenSource : view_.foregroundWindowTitle();
    if (options_.CapturePlay) sound_.play(options_.CaptureWav);
    view_.prepareForText();

    const platform::ClipboardFormats& formats = clip.formats;
    store::ClipRecord record;
    record.SourceUrl.clear();
    record.CategoryIndex = store::ciUnfiledText;
    record.SourceWindow = foreground;

    // What the viewer shows: the rich text when there is some, else the text.
    const std::string rtf = formats.rtf ? std::string(store::UpToNul(clip.rtf)) : std::string();
    RichText rich;
    std::string plain;
    if (formats.rtf) {
        rich = ReadRtf(rtf);
        plain = rich.PlainText();
    } else {
        plain = std::string(store::UpToNul(clip.text));
    }
    // An HTML-only copy takes its text from what the HTML shows; with no
    // text there either (a lone picture), the source window's title stands
    // in, so the clip still has a title and a text to paste.
    if (formats.html && !formats.rtf && plain.empty())
        plain = platform::HtmlTextContent(platform::HtmlOfHtmlFormat(store::UpToNul(clip.htmlFormat)));
    if (formats.html && !formats.rtf && plain.empty()) plain = record.SourceWindow;
    view_.showCapturedText(plain, formats.rtf ? &rich : nullptr);

    std::int64_t contentOffset = 0, contentLength = 0, htmlLength = 0;
    // A capture that fails before a record points at its bytes takes them
    // back, and with them LastRtf/LastHtml (a retry of the copy is stored).
    const store::ClipBuffer::Mark mark = buffer_.MarkCapture();
    store::Status s;
    if (formats.html && formats.rtf) {
        s = buffer_.AppendClipboardFormat(0, rtf, record, &contentOffset, &contentLength);
        if (s) s = buffer_.AppendClipboardFormat(1, clip.htmlFormat, record, nullptr, &htmlLength);
        record.Kind = store::ckRtfHtml;
    } else if (formats.rtf) {
        s = buffer_.AppendClipboardFormat(0, rtf, record, &contentOffset, &contentLength);
        record.Kind = store::ckRtf;
    } else if (!formats.html) {
        s = buffer_.AppendViewerText(plain, &contentOffset, &contentLength);
        record.Kind = store::ckText;
    } else {
        s = buffer_.AppendViewerText(plain, &contentOffset, &contentLength);
        if (s) s = buffer_.AppendClipboardFormat(1, clip.htmlFormat, record, nullptr, &htmlLength);
        record.Kind = store::ckHtml;
    }
    // Records hold 32-bit offsets: past 2 GB a clip could not be found again.
    if (s && buffer_.BufferEnd() > std::numeric_limits<std::int32_t>::max())
        s = store::Status::Error("The clip buffer \"" + buffer_.path().string() + "\" is full (2 GB).");
    // Synced before any record points at the new bytes.
    if (s) s = buffer_.Sync();
    if (!s) {
        (void)buffer_.TakeBack(mark);
        ReportFailure(StoreFailure::Buffer, s.message());
        return;
    }

    const store::LineList lines = ViewerLines(plain);
    TitleRuleResult titled = ApplyTitleRules(BuildAutoTitle(lines), lines, *tables_.titleRules);
    if (!titled.damagedRules.empty()) view_.reportDamagedRules(store::kTitleSetupFile, titled.damagedRules);

    view_.selectHistoryNode(true);
    // After the history is selected (its refill empties the box): the box
    // shows the new clip's address, and no earlier clip's address survives.
    view_.showSourceUrl(record.SourceUrl);

    record.ContentOffset = static_cast<std::int32_t>(contentOffset);
    record.HtmlOffset = static_cast<std::int32_t>(contentOffset + contentLength);
    record.HtmlLength = static_cast<std::int32_t>(htmlLength);
    record.HotkeyIndex = -1;
    record.Title = titled.title;
    record.DateText = dateText();
    view_.setHtmlPart(record.HtmlOffset, record.HtmlLength);

    const std::vector<std::string> captions = view_.categoryCaptions();
    const FilingResult filing =
        FindFilingCategory(*tables_.categoryTable, captions.size(), {plain, record.SourceWindow, record.SourceUrl});
    if (!filing.damagedBlocks.empty()) view_.reportDamagedRules(store::kKeywordFile, filing.damagedBlocks);
    bool filed = false;
    if (filing.category) {
        const std::string& name = captions[*filing.category];
        // A name that is not a plain file name in "data" is never used in a
        // path: the clip then stays unfiled and only the history gets it.
        if (const auto index = data_.Category(name)) {
            record.CategoryIndex = store::CategoryNameNumber(*tables_.categoryNames, name);
            const std::int64_t before = index->Count();
            if (store::Status fs = index->Append(record, store::Durability::Synced); !fs) {
                // A record whose sync failed is still there and needs its bytes.
                filed = index->Count() > before;
                record.CategoryIndex = store::ciUnfiledText;
                ReportFailure(StoreFailure::Category, fs.message());
            } else {
                filed = true;
                reportedFailures_.erase(StoreFailure::Category);
            }
        }
    }

    const store::ClipIndex history = data_.History();
    const std::int64_t historyBefore = history.Count();
    if (store::Status hs = history.Append(record, store::Durability::Synced); !hs) {
        // A record that landed (in the category, or here with only its sync
        // failing) still needs the bytes.
        (void)buffer_.TakeBack(mark, filed || history.Count() > historyBefore);
        ReportFailure(StoreFailure::History, hs.message());
        return;
    }
    // Stored again: a new failure of these kinds is news.
    for (auto kind : {StoreFailure::Buffer, StoreFailure::History}) reportedFailures_.erase(kind);
    view_.insertCapturedRow(record, contentLength, history.Count());
}

void CapturePipeline::ReportFailure(StoreFailure kind, const std::string& message) {
    // A full disk fails every copy the same way: told once, until a copy is
    // stored again, so the user is not buried in notices while copying on.
    if (reportedFailures_.insert(kind).second) view_.reportStoreFailure(message);
}

void CapturePipeline::CaptureBitmap(const platform::ClipboardSnapshot& clip) {
    if (IsOwnWrite(clip) && !switches_.StoreOwnWrite) return;
    store::ClipRecord record;
    record.SourceWindow = view_.foregroundWindowTitle();
    view_.selectHistoryNode(false);
    view_.showSourceUrl({});  // a picture has no address

    const store::NewImage picture = data_.NextImage();
    record.Kind = store::ckBitmap;
    record.ContentOffset = record.HtmlOffset = record.HtmlLength = 0;
    record.Title = picture.title;
    record.DateText = dateText();
    record.SourceUrl.clear();
    record.CategoryIndex = store::ciUnfiledImage;
    record.HotkeyIndex = -1;

    const QImage& image = clip.image;
    if (image.isNull()) {
        // The owner went away, or the picture is beyond what is decoded
        // (kPictureDecodeLimitMB): either way nothing is stored, and the
        // user learns why rather than finding no clip.
        ReportFailure(StoreFailure::Picture,
                      "The copied picture could not be read. A picture needing more than " +
                          std::to_string(kPictureDecodeLimitMB) + " MB of memory is not taken.");
        return;
    }
    view_.showCapturedImage(image);
    QImage held;
    const store::PixelRows rows = RowsOf(image, held);
    // The picture file is written durably before its record exists.
    if (store::Status s = store::SaveBmp(data_.env(), picture.path, rows); !s) {
        ReportFailure(StoreFailure::Picture, s.message());
        return;
    }
    record.SizeText = std::to_string(rows.width) + "x" + std::to_string(rows.height);

    const store::ClipIndex history = data_.History();
    if (store::Status s = history.Append(record, store::Durability::Synced); !s) {
        ReportFailure(StoreFailure::History, s.message());
        return;
    }
    for (auto kind : {StoreFailure::Picture, StoreFailure::History}) reportedFailures_.erase(kind);
    view_.insertCapturedRow(record, 0, history.Count());
}

}  // namespace sb::capture
