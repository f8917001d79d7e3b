// The RTF reader's text-only pass (what search and the filter read) on any
// bytes: it gives exactly the text of the full reader.
#include "capture/rtf_reader.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view rtf = sb::fuzz::Bytes(data, size);
    sb::fuzz::Check(sb::capture::ReadRtfPlainText(rtf) == sb::capture::ReadRtf(rtf).PlainText(),
                    "the text-only pass gives the full reader's text");
    return 0;
}
