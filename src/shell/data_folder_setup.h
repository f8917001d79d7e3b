#pragma once
// Makes a data folder usable: creates what is missing with its default
// content and never overwrites anything that exists.
#include "store/data_folder.h"
#include "store/status.h"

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

// The folders "data", "Image", "Image/Trush" and the rule files "List.dat",
// "CategoryName.dat", "keyword.dat", "TitleSetup.dat", "HFileExt.dat".
SetupResult CreateMissingDataFiles(const store::DataFolder& data);

// A lost history: when "clip.inx" is missing, the buffer no record points
// into is deleted and "clipsave.inx" and "clip.inx" are created empty.
store::Status StartNewHistoryIfLost(const store::DataFolder& data);

}  // namespace sb::shell
