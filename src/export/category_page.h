#pragma once
// The category publisher of this system: the clips of one view as one
// self-contained HTML page (titles, dates, texts, pictures embedded), for
// reading in any browser or putting on a web site.
#include "store/data_folder.h"

#include <filesystem>
#include <string>

namespace sb::exporting {

// The page for the view whose index is indexPrefix + "clip.inx" and whose
// pictures lie in imageFolder; newest clip first, deleted slots left out.
// A clip whose content cannot be read shows a note instead of its text.
std::string CategoryPageHtml(const store::DataFolder& folder, const std::string& heading,
                             const std::string& indexPrefix, const std::filesystem::path& imageFolder);

std::string EscapeHtml(std::string_view text);
std::string Base64(std::string_view bytes);

}  // namespace sb::exporting
