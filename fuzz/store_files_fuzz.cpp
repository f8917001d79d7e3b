// The store's binary and line files read from any bytes: the index and its
// records, the clip buffer's blocks, Hotkey.dat, BMP pictures, line lists and
// the category tree. The first byte chooses the reader.
#include "fuzz_input.h"
#include "store/category_tree.h"
#include "store/clip_buffer.h"
#include "store/clip_index_file.h"
#include "store/clip_record.h"
#include "store/hotkey_file.h"
#include "store/image_files.h"
#include "store/line_list.h"

namespace store = sb::store;
using sb::fuzz::Check;

// The first byte picks one of six readers by its remainder and the rest is the data, so an empty
// input has no selector and is skipped.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view in = sb::fuzz::Bytes(data + 1, size - 1);
    switch (data[0] % 6) {
    case 0: {  // an index and a buffer its records point into
        // For 9 bytes of data half is 4: the index gets 4 bytes and the buffer 5, so an odd length
        // gives its extra byte to the buffer.
        const std::size_t half = in.size() / 2;
        const auto index = sb::fuzz::AsFile("clip.inx", in.substr(0, half));
        const auto bufferFile = sb::fuzz::AsFile("clipsave.buf", in.substr(half));
        store::ClipBuffer buffer(bufferFile);
        buffer.Open();
        // Offsets from whatever records the index bytes yield are handed to the buffer reader, so
        // both blocks are read at arbitrary positions.
        store::ForEachRecord(index, [&](std::int64_t, const store::ClipRecord& r) {
            (void)buffer.ReadContentBlock(r);
            (void)buffer.ReadHtmlBlock(r);
        });
        break;
    }
    case 1: {  // records: decoding and encoding again is stable
        const store::ClipRecord r = store::ClipRecord::Decode(in);
        const auto bytes = r.Encode();
        // The raw input need not encode back to itself, since decoding may normalise it; only the
        // second encoding must equal the first.
        const store::ClipRecord again =
            store::ClipRecord::Decode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        const auto bytesAgain = again.Encode();
        Check(bytes == bytesAgain, "a record encodes the same after a round trip");
        break;
    }
    case 2: {  // Hotkey.dat
        const auto table = store::LoadItemHotkeys(sb::fuzz::AsFile("Hotkey.dat", in));
        for (const store::ItemHotkey& h : table) Check(store::ItemHotkey::Decode(h.Encode()) == h, "hotkey round trip");
        break;
    }
    case 3: {  // BMP
        if (const auto image = store::DecodeBmp(in)) {
            // Three bytes per pixel; width is cast first so the product is computed in size_t.
            Check(image->rgb.size() == static_cast<std::size_t>(image->width) * image->height * 3, "pixel count");
            const auto again = store::DecodeBmp(store::EncodeBmp(*image));
            Check(again && again->width == image->width && again->height == image->height && again->rgb == image->rgb,
                  "a decoded picture encodes and decodes to itself");
        }
        break;
    }
    case 4: {  // line lists
        const store::LineList lines = store::SplitLines(in);
        // An input that splits into no lines is exempt from the join check.
        Check(store::SplitLines(store::JoinLines(lines)) == lines || lines.empty(), "lines survive a join");
        (void)store::LoadLineList(sb::fuzz::AsFile("keyword.dat", in));
        break;
    }
    case 5: {  // the category tree
        const store::ParsedTree tree = store::ParseTreeLines(store::SplitLines(in));
        // Only a tree that parsed without error is written back, and the check compares node
        // counts, not captions.
        if (tree.error.empty()) {
            (void)store::CategoryCaptions(tree.nodes);
            const store::ParsedTree again = store::ParseTreeLines(store::TreeToLines(tree.nodes));
            Check(again.error.empty() && again.nodes.size() == tree.nodes.size(), "a parsed tree writes back whole");
        }
        (void)store::CompleteTreeFile(sb::fuzz::AsFile("List.dat", in));
        break;
    }
    }
    return 0;
}
