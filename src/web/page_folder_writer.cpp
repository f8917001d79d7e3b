/*
 * Makes a new page folder and writes files into it through a folder descriptor held for the
 * writer's life. Every file call is relative to that descriptor and refuses symbolic links. Create
 * refuses a name that exists in any case spelling, then makes and opens the folder. Exists, Write
 * and WriteAtomically take plain names only and look them up through written_, so a name keeps the
 * spelling it was first written with. FreeBytes reads the same descriptor.
 */
#include "web/page_folder_writer.h"

#include "store/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

namespace sb::web {
namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        // A write of zero bytes counts as failure, so the loop cannot spin without progress.
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

bool IsPlainFileName(std::string_view name) {
    if (name.empty() || name == "." || name == ".." || name.size() > 255) return false;
    // The length 3 keeps NUL in the set of refused characters.
    return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

std::optional<PageFolderWriter> PageFolderWriter::Create(const std::filesystem::path& dataFolder,
                                                         std::string_view name) {
    if (!IsPlainFileName(name)) return std::nullopt;
    // The folder of that name in another spelling counts as there already.
    const std::filesystem::path existing = store::ResolveCaseInsensitive(dataFolder, name);
    struct stat st {};
    // lstat does not follow links, so even a dangling link of that name counts as existing.
    if (::lstat(existing.c_str(), &st) == 0) return std::nullopt;
    const int parent = ::open(dataFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0) return std::nullopt;
    const std::string n(name);
    // mkdirat fails on any existing name, a symbolic link included.
    int fd = -1;
    // O_NOFOLLOW makes the open fail if a link has replaced the new folder after mkdirat.
    if (::mkdirat(parent, n.c_str(), 0777) == 0)
        fd = ::openat(parent, n.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    ::close(parent);
    if (fd < 0) return std::nullopt;
    return PageFolderWriter(fd, dataFolder / n);
}

PageFolderWriter::PageFolderWriter(PageFolderWriter&& other) noexcept
    : fd_(other.fd_), folder_(std::move(other.folder_)), written_(std::move(other.written_)) {
    // The moved-from writer gets -1, so its destructor closes nothing.
    other.fd_ = -1;
}

PageFolderWriter::~PageFolderWriter() {
    if (fd_ >= 0) ::close(fd_);
}

std::string PageFolderWriter::Spelling(std::string_view name) const {
    // A name never written keeps the spelling it was given.
    const auto it = written_.find(Lower(name));
    return it == written_.end() ? std::string(name) : it->second;
}

bool PageFolderWriter::Exists(std::string_view name) const {
    if (!IsPlainFileName(name)) return false;
    struct stat st {};
    return ::fstatat(fd_, Spelling(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

bool PageFolderWriter::Write(std::string_view name, std::string_view bytes) {
    if (!IsPlainFileName(name)) return false;
    const std::string spelled = Spelling(name);
    const int fd = ::openat(fd_, spelled.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    bool ok = WriteAll(fd, bytes);
    // A failed close also fails the write, since close can report bytes that were lost.
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        // A cut-off copy would pass for the file.
        ::unlinkat(fd_, spelled.c_str(), 0);
        return false;
    }
    // emplace keeps the first spelling if a name is written again.
    written_.emplace(Lower(spelled), spelled);
    return true;
}

std::optional<std::uint64_t> PageFolderWriter::FreeBytes() const {
    struct statvfs st {};
    if (::fstatvfs(fd_, &st) != 0) return std::nullopt;
    // Blocks free to unprivileged users times the fragment size.
    return static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize;
}

bool PageFolderWriter::WriteAtomically(std::string_view name, std::string_view bytes) {
    // 250 bytes leave room for the 5 characters of ".tmp~" within 255.
    if (!IsPlainFileName(name) || name.size() > 250) return false;
    const std::string spelled = Spelling(name);
    const std::string temp = spelled + ".tmp~";
    ::unlinkat(fd_, temp.c_str(), 0);
    const int fd = ::openat(fd_, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    ::close(fd);
    // The rename replaces any file of that spelling in one step, so readers see the old file or
    // the whole new one.
    ok = ok && ::renameat(fd_, temp.c_str(), fd_, spelled.c_str()) == 0;
    if (!ok) {
        ::unlinkat(fd_, temp.c_str(), 0);
        return false;
    }
    ::fsync(fd_);
    written_.emplace(Lower(spelled), spelled);
    return true;
}

}  // namespace sb::web
