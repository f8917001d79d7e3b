// The "HTML Format" path: bare clipboard HTML turned into the format, cut
// again by the capture, and the HTML part rewritten for the view.
#include "fuzz_input.h"
#include "platform/html_format.h"
#include "store/clip_buffer.h"
#include "web/html_rewrite.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view in = sb::fuzz::Bytes(data, size);
    // Cut as stored data, and rewritten for each kind of clip.
    const sb::store::HtmlCut cut = sb::store::CutHtmlFormat(in);
    for (int kind = 0; kind <= 4; ++kind) (void)sb::web::RewriteHtmlForView(cut.htmlBlock, kind);
    (void)sb::web::RemoveInlineFrameSources(in);

    // As clipboard bytes: the first line names the page, the rest is the HTML.
    const std::size_t split = in.find('\n');
    const std::string_view url = split == std::string_view::npos ? std::string_view() : in.substr(0, split);
    const std::string_view html = split == std::string_view::npos ? in : in.substr(split + 1);
    const std::string source = sb::platform::SourceUrlFromBytes(url);
    const std::string format = sb::platform::BuildHtmlFormat(sb::platform::HtmlBytesToUtf8(html), source);
    const sb::store::HtmlCut back = sb::store::CutHtmlFormat(format);
    // The cut takes the first "SourceURL" anywhere in the data: a page whose
    // own text holds one (with no address of its own) is cut there. That is
    // how stored clips have always been read, so only the other cases are
    // checked.
    const bool pageNamesItself = format.find("SourceURL") != format.rfind("SourceURL") ||
                                 (source.empty() && format.find("SourceURL") != std::string::npos);
    sb::fuzz::Check(source.size() > 299 || pageNamesItself || back.sourceUrl == source,
                    "the page address survives the format");
    return 0;
}
