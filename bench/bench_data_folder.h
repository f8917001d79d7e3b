/*
 * Builds, in a fresh temporary folder, a data folder holding a given number of short text clips,
 * with the category, keyword, title and extension files beside them. The constructor appends one
 * encoded record per clip to the history index, each pointing at that clip's content block in the
 * clip buffer. It then writes the category tree, the names and the rule files, each written whole
 * through ReplaceFileAtomically.
 */
#pragma once
// A data folder for the main window's benchmarks: a history of short text
// clips, 50 categories whose filing rules never match and one title rule.
#include "store/clip_buffer.h"
#include "store/clip_record.h"
#include "store/file_io.h"
#include "store/index_paths.h"
#include "support/temp_folder.h"

#include <filesystem>
#include <string>
#include <vector>

namespace bench {

namespace fs = std::filesystem;
namespace store = sb::store;

constexpr int kCategories = 50;

// Ends every line, the last one included, with CRLF; an empty list gives an empty string.
std::string Lines(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\r\n";
    return out;
}

struct DataFolder {
    sb::test::TempFolder folder{"sbbench-window"};
    // Relies on folder being declared before dir, so its path exists when dir is set.
    fs::path dir = folder.path();

    explicit DataFolder(std::int64_t clips) {
        fs::create_directories(dir / "data");
        fs::create_directories(dir / "Image" / "Trush");

        std::string index;
        std::string buffer;
        index.reserve(static_cast<std::size_t>(clips) * store::kClipRecordSize);
        buffer.reserve(static_cast<std::size_t>(clips) * 10);
        for (std::int64_t i = 0; i < clips; ++i) {
            const std::string text = "old clip " + std::to_string(i);
            store::ClipRecord r;
            r.Kind = store::ckText;
            // ContentOffset is the buffer length before the block and HtmlOffset the length after
            // it: for clip 0 the first is 0 and the second is the size of the first block.
            r.ContentOffset = static_cast<std::int32_t>(buffer.size());
            buffer += store::MakeContentBlock(text);
            r.HtmlOffset = static_cast<std::int32_t>(buffer.size());
            r.Title = text + "..";
            r.DateText = "1/2/2024  10:11:12";
            r.SourceWindow = "Editor - notes.txt";
            r.CategoryIndex = store::ciUnfiledText;
            const store::RecordBytes bytes = r.Encode();
            index.append(bytes.data(), bytes.size());
        }
        store::ReplaceFileAtomically(dir / store::kHistoryIndexFile, index);
        store::ReplaceFileAtomically(dir / store::kBufferFile, buffer);

        std::string tree = "Clip History\r\n";
        std::vector<std::string> names;
        std::vector<std::string> keywords;
        for (int k = 0; k < kCategories; ++k) {
            const std::string name = "Category" + std::to_string(k);
            tree += "\t" + name + "\r\n";
            names.push_back(name);
            // Contains a word no clip holds, in the text, the window or the
            // address, joined with a second condition that is never reached.
            const std::string looksAt = std::to_string(k % 3);
            for (const std::string& line :
                 {std::string("0"), "never-" + std::to_string(k), std::string("0"), std::string("0"),
                  std::string("other"), looksAt, looksAt})
                keywords.push_back(line);
        }
        // Trash and Search Results follow the 50 categories in the tree.
        store::ReplaceFileAtomically(dir / store::kTreeFile, tree + "Trash\r\nSearch Results\r\n");
        store::ReplaceFileAtomically(dir / store::kCategoryNameFile, Lines(names));
        store::ReplaceFileAtomically(dir / store::kKeywordFile, Lines(keywords));
        store::ReplaceFileAtomically(dir / store::kTitleSetupFile, Lines({"no such title..", "-1", "X"}));
        store::ReplaceFileAtomically(dir / store::kExtensionFile, Lines({".gif", ".png"}));
    }
};

}  // namespace bench
