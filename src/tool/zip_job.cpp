/*
 * Builds the mail job's ZIP archive with libzip from the files named by a one-folder wildcard.
 * MatchesWildcard and the recursive MatchFrom match names case-insensitively. FilesOfWildcard
 * lists the folder's regular, non-link files that match, or takes a literal path as one file.
 * ZipForSending removes any old archive, adds each file under its bare name, and registers a
 * progress callback before zip_close, which is when libzip actually writes. On any failure it
 * deletes the partial archive.
 */
#include "tool/zip_job.h"

#include <zip.h>

#include <algorithm>
#include <cctype>
#include <system_error>

namespace sb::tool {

namespace {

// '*' tries every suffix of the name, including the empty one, so "*.txt" matches "a.TXT" by
// trying each split point until ".txt" matches ".TXT".
bool MatchFrom(std::string_view p, std::string_view n) {
    while (!p.empty()) {
        if (p.front() == '*') {
            p.remove_prefix(1);
            for (std::size_t i = 0; i <= n.size(); ++i)
                if (MatchFrom(p, n.substr(i))) return true;
            return false;
        }
        if (n.empty()) return false;
        if (p.front() != '?' &&
            std::tolower(static_cast<unsigned char>(p.front())) != std::tolower(static_cast<unsigned char>(n.front())))
            return false;
        p.remove_prefix(1);
        n.remove_prefix(1);
    }
    // The pattern is used up; it matches only if the name is used up too.
    return n.empty();
}

bool IsRegularFile(const fs::path& p) {
    std::error_code ec;
    // symlink_status does not follow links, so a link to a regular file counts as not regular and
    // is left out.
    return fs::symlink_status(p, ec).type() == fs::file_type::regular;
}

struct ProgressState {
    const std::function<void(int)>* percent;
};

void OnProgress(zip_t*, double done, void* state) {
    auto* s = static_cast<ProgressState*>(state);
    if (*s->percent) (*s->percent)(static_cast<int>(done * 100.0 + 0.5));
}

}  // namespace

bool MatchesWildcard(std::string_view pattern, std::string_view name) {
    // Special-cased because MatchFrom would require a literal dot in "*.*", which would leave out
    // names like "README".
    if (pattern == "*.*" || pattern == "*") return true;
    return MatchFrom(pattern, name);
}

std::vector<fs::path> FilesOfWildcard(const std::string& wildcard) {
    const fs::path path(wildcard);
    const std::string pattern = path.filename().string();
    std::vector<fs::path> out;
    // With no wildcard characters the path names one file, which is kept only if it is a regular
    // file.
    if (pattern.find_first_of("*?") == std::string::npos) {
        if (IsRegularFile(path)) out.push_back(path);
        return out;
    }
    const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    std::error_code ec;
    // A folder that cannot be opened, or an error during listing, simply ends the list.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (MatchesWildcard(pattern, name) && IsRegularFile(it->path())) out.push_back(it->path());
    }
    std::sort(out.begin(), out.end());
    return out;
}

ZipResult ZipForSending(const std::string& wildcard, const fs::path& archive, const std::function<void(int)>& percent) {
    ZipResult result;
    std::error_code ec;
    // Removed before anything else, so that a run with no matching files leaves no old archive
    // behind.
    fs::remove(archive, ec);  // only this job's files go into it
    const std::vector<fs::path> files = FilesOfWildcard(wildcard);
    if (files.empty()) {
        result.error = "No files to zip were found at \"" + wildcard + "\".";
        return result;
    }
    int code = 0;
    zip_t* zip = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!zip) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        result.error = "Cannot create \"" + archive.string() + "\": " + zip_error_strerror(&error);
        zip_error_fini(&error);
        return result;
    }
    for (const fs::path& file : files) {
        const std::string name = file.filename().string();
        zip_source_t* source = zip_source_file(zip, file.c_str(), 0, -1);
        if (!source || zip_file_add(zip, name.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
            result.error = "Cannot add \"" + file.string() + "\" to the archive: " + zip_strerror(zip);
            if (source) zip_source_free(source);
            zip_discard(zip);
            fs::remove(archive, ec);
            return result;
        }
        result.names.push_back(name);
    }
    ProgressState state{&percent};
    // Registered only after all files are added, because libzip reads and compresses them inside
    // zip_close. The 0.01 precision means roughly one call per percent.
    zip_register_progress_callback_with_state(zip, 0.01, OnProgress, nullptr, &state);
    // When zip_close fails, libzip leaves the handle open, so it still has to be discarded.
    if (zip_close(zip) < 0) {
        result.error = "Cannot write \"" + archive.string() + "\": " + zip_strerror(zip);
        zip_discard(zip);
        fs::remove(archive, ec);
        result.names.clear();
        return result;
    }
    result.ok = true;
    return result;
}

}  // namespace sb::tool
