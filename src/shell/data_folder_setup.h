#pragma once
// Makes a data folder usable: creates what is missing with its default
// content and never overwrites anything that exists.
#include "store/data_folder.h"
#include "store/status.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace sb::shell {

// Caption of the history node in a new tree file.
inline constexpr const char* kHistoryCaption = "Clip History";

struct SetupResult {
    std::vector<std::string> created;  // names of the files and folders made
    store::Status status;              // the first thing that could not be made
};

// The file-name endings the page grab looks for, as delivered in
// "HFileExt.dat"; also the content of that file when it is missing.
const store::LineList& DefaultExtensionList();

// The files delivered with the program that a data folder needs, relative to
// the folder: the rule files, the documents and the pictures of "data".
const std::vector<std::string>& DeliveredDataFiles();

// Fills a data folder other than the delivered one: makes the folder when
// it is missing and copies every delivered file it lacks from `delivered`
// (a file present in any spelling is kept). When `programFolder` holds the
// tool program and the data folder does not, a script that starts it is
// made, since the tool is started from the data folder. An empty
// `delivered` copies nothing.
SetupResult CopyMissingDeliveredFiles(const store::DataFolder& data, const std::filesystem::path& delivered,
                                      const std::filesystem::path& programFolder);

// The folders "data", "Image", "Image/Trush" and the rule files "List.dat",
// "CategoryName.dat", "keyword.dat", "TitleSetup.dat", "HFileExt.dat".
// First removes the "*.tmp~" files a killed save left in those folders.
SetupResult CreateMissingDataFiles(const store::DataFolder& data);

// A lost history: when "clip.inx" is missing it is created empty. The
// buffer is deleted (and "clipsave.inx" made empty) only when no other index
// file (trash, search results, categories) has records; otherwise their
// clips keep their content and only missing files are made. Then, as
// KeepNewBlocksPastOldRecords.
store::Status StartNewHistoryIfLost(const store::DataFolder& data);

// The end of the furthest block any record of any index file points at.
std::int64_t HighestUsedBufferOffset(const store::DataFolder& data);

// When the buffer is missing or empty while records still point into it,
// it is made as long as their furthest block (a hole that reads as zeros),
// so new blocks start past every old record and never show as an old
// clip's content.
store::Status KeepNewBlocksPastOldRecords(const store::DataFolder& data);

}  // namespace sb::shell
