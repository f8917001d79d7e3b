/*
 * Implements the file operations with direct POSIX calls on paths. Fd owns each descriptor and
 * closes it at scope end. Its close() lets writers report a failing close as an error. Writes loop
 * over partial transfers and retry on EINTR. Reads trim their result to what was actually read.
 * Failures become a Status built by Fail from the action, the path and errno's text.
 */
#include "file_io.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sb::store {
namespace {

// This must run before anything else can overwrite errno.
std::string ErrnoText() { return std::strerror(errno); }

Status Fail(const char* action, const fs::path& path) {
    return Status::Error(std::string("Cannot ") + action + " \"" + path.string() + "\": " + ErrnoText());
}

class Fd {
public:
    // A negative value marks no descriptor, which is what a failed ::open returns.
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes now so that the caller sees a failing close.
    bool close() {
        // fd_ is set to -1 before closing, so the destructor never closes the same number a second
        // time.
        int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

bool WriteFully(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        // write may transfer fewer bytes than asked. The loop continues from where it stopped
        // until every byte is out.
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

bool PwriteFully(int fd, std::string_view bytes, std::uint64_t offset) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        // The offset advances with the pointer, so a short pwrite resumes at the right file
        // position.
        ssize_t n = ::pwrite(fd, p, left, static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        offset += static_cast<std::uint64_t>(n);
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// Only A-Z is mapped. Bytes of multibyte UTF-8 characters compare exactly.
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

}  // namespace

std::optional<std::uint64_t> FileSize(const fs::path& path) {
    struct stat st {};
    // stat follows links, so this is the size of the target. Folders and other non-regular entries
    // give nullopt.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

bool FileExists(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

std::optional<std::string> ReadWholeFile(const fs::path& path) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) return std::nullopt;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    std::string out;
    // The buffer is sized from fstat. Bytes appended after this point are not read.
    out.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    while (got < out.size()) {
        ssize_t n = ::read(fd.get(), out.data() + got, out.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    // The buffer shrinks when the file ended early (read returned 0).
    out.resize(got);
    return out;
}

bool ReadAtInto(const fs::path& path, std::uint64_t offset, std::uint64_t length, std::string& out) {
    out.clear();
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) return false;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return false;
    const auto size = static_cast<std::uint64_t>(st.st_size);
    // An offset at or past the end is success with an empty `out`.
    if (offset >= size) return true;
    // For example, offset 100, length 50 and a 120-byte file give 20 bytes.
    length = std::min(length, size - offset);
    out.resize(static_cast<std::size_t>(length));
    std::size_t got = 0;
    while (got < out.size()) {
        ssize_t n = ::pread(fd.get(), out.data() + got, out.size() - got, static_cast<off_t>(offset + got));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    out.resize(got);
    return true;
}

std::optional<std::string> ReadAt(const fs::path& path, std::uint64_t offset, std::uint64_t length) {
    std::string out;
    if (!ReadAtInto(path, offset, length, out)) return std::nullopt;
    return out;
}

Status AppendBytes(const fs::path& path, std::string_view bytes, std::uint64_t* landedAt) {
    Fd fd(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644));
    if (!fd.valid()) return Fail("open for appending", path);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return Fail("examine", path);
    // The size is recorded before writing, so a caller can truncate a failed, partial append back
    // to this length.
    if (landedAt) *landedAt = static_cast<std::uint64_t>(st.st_size);
    if (!WriteFully(fd.get(), bytes)) return Fail("append to", path);
    if (!fd.close()) return Fail("close", path);
    return Status::Ok();
}

Status WriteAt(const fs::path& path, std::uint64_t offset, std::string_view bytes) {
    // Without O_CREAT a missing file fails here rather than being created.
    Fd fd(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
    if (!fd.valid()) return Fail("open for writing", path);
    if (!PwriteFully(fd.get(), bytes, offset)) return Fail("write to", path);
    if (!fd.close()) return Fail("close", path);
    return Status::Ok();
}

Status ReplaceFileAtomically(const fs::path& path, std::string_view bytes) {
    fs::path tmp = path;
    tmp += ".tmp~";
    {
        // O_TRUNC reuses any temporary left by an earlier killed save with the same path.
        Fd fd(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
        if (!fd.valid()) return Fail("create", tmp);
        // fsync before rename makes sure the new name never refers to unflushed bytes. The
        // temporary is removed on every failure path below.
        if (!WriteFully(fd.get(), bytes) || ::fsync(fd.get()) != 0) {
            Status s = Fail("write", tmp);
            ::unlink(tmp.c_str());
            return s;
        }
        if (!fd.close()) {
            Status s = Fail("close", tmp);
            ::unlink(tmp.c_str());
            return s;
        }
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        Status s = Fail("replace", path);
        ::unlink(tmp.c_str());
        return s;
    }
    // Make the rename itself durable.
    fs::path dir = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    Fd dfd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // If the folder cannot be opened, the replace still reports success.
    if (dfd.valid()) ::fsync(dfd.get());
    return Status::Ok();
}

Status CreateEmptyFile(const fs::path& path) {
    // O_TRUNC cuts an existing file to length 0.
    Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!fd.valid()) return Fail("create", path);
    if (!fd.close()) return Fail("close", path);
    return Status::Ok();
}

fs::path ResolveCaseInsensitive(const fs::path& dir, std::string_view name) {
    fs::path exact = dir / fs::path(std::string(name));
    if (FileExists(exact)) return exact;
    std::error_code ec;
    // The error_code form ends the loop quietly on an unreadable folder, and the exact path is
    // returned.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (EqualsIgnoringCase(entry, name)) return it->path();
    }
    return exact;
}

}  // namespace sb::store
