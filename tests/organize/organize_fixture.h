/*
 * Builds a temporary data folder with an open clip buffer for tests. Clip appends content to that
 * buffer and returns a record pointing at it, Add appends a record to an index file, and Records
 * and Titles read that index back. The members are built in declaration order, so the folder's
 * path exists before DataFolder and ClipBuffer take it, and the constructor then makes the folder
 * layout before it opens the buffer.
 */
#pragma once
// A data folder with clips for the organising tests, written through the
// store's own functions.
#include "store/clip_buffer.h"
#include "store/clip_index_file.h"
#include "store/data_folder.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace sb::test {

struct ClipFolder {
    TempFolder folder;
    store::DataFolder data{store::DefaultEnv(), folder.path()};
    store::ClipBuffer buffer{store::DefaultEnv(), folder.path() / store::kBufferFile};

    ClipFolder() {
        folder.makeDataFolder();
        buffer.Open();
    }

    // A clip of `kind` whose content block holds `content`.
    store::ClipRecord Clip(std::string title, const std::string& content, std::int32_t category,
                           std::int32_t kind = store::ckText) {
        // The content goes into the buffer first, and its offset and length then fill the record:
        // content appended at 100 with length 20 gives ContentOffset 100 and HtmlOffset 120. Both
        // values are narrowed to 32 bits.
        std::int64_t offset = 0, length = 0;
        EXPECT_TRUE(buffer.AppendViewerText(content, &offset, &length));
        store::ClipRecord r;
        r.Kind = kind;
        r.ContentOffset = static_cast<std::int32_t>(offset);
        r.HtmlOffset = static_cast<std::int32_t>(offset + length);
        r.Title = std::move(title);
        r.DateText = "1/2/2024  10:11:12";
        r.SourceWindow = "Editor - notes.txt";
        r.CategoryIndex = category;
        return r;
    }
    void Add(const std::filesystem::path& index, const store::ClipRecord& r) {
        // ASSERT_TRUE returns from this helper only, so a failed append does not stop the calling
        // test by itself.
        ASSERT_TRUE(store::AppendRecord(index, r));
    }
    std::vector<store::ClipRecord> Records(const std::filesystem::path& index) const {
        // A missing or unreadable index yields an empty list, not a failure.
        return store::ReadAllRecords(index).value_or(std::vector<store::ClipRecord>{});
    }
    std::vector<std::string> Titles(const std::filesystem::path& index, bool withDeleted = false) const {
        // Titles come in index order, and deleted records are skipped unless withDeleted is set.
        std::vector<std::string> out;
        for (const auto& r : Records(index))
            if (withDeleted || !r.IsDeleted()) out.push_back(r.Title);
        return out;
    }
};

}  // namespace sb::test
