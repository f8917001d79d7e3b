// The RTF reader on any bytes, then the writer on what it read and the
// reader again: what the writer wrote reads back as the same document.
#include "browse/rtf_writer.h"
#include "capture/rtf_reader.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const sb::capture::RichText doc = sb::capture::ReadRtf(sb::fuzz::Bytes(data, size));
    (void)doc.PlainText();
    (void)doc.Lines();
    const std::string written = sb::browse::WriteRtf(doc);
    const sb::capture::RichText again = sb::capture::ReadRtf(written);
    sb::fuzz::Check(again.PlainText() == doc.PlainText(), "the written rich text reads back as the same text");
    return 0;
}
