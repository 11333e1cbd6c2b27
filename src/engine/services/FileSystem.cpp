/*
 * Carries out the file calls on the running machine and builds two loops on top of them, one that
 * reads a small file whole and one that writes a buffer whole. Both loops go through the virtual
 * calls, so a replacement FileSystem affects them as well. Failures travel as return values with
 * the cause in errno, which must therefore be picked up before another call can overwrite it.
 */
#include "engine/services/FileSystem.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace engine {

namespace {

class SystemCalls : public FileSystem {
public:
    int open(const std::filesystem::path& path, int flags, mode_t mode) override {
        int fd;
        // A signal can interrupt an open before it gives a descriptor, so that one failure is
        // tried again and callers never see EINTR from here. Read and write pass EINTR on, and the
        // loops below deal with it.
        do {
            fd = ::open(path.c_str(), flags, mode);
        } while (fd < 0 && errno == EINTR);
        return fd;
    }
    ssize_t read(int fd, void* buffer, std::size_t size) override {
        return ::read(fd, buffer, size);
    }
    ssize_t write(int fd, const void* bytes, std::size_t size) override {
        return ::write(fd, bytes, size);
    }
    int fsync(int fd) override { return ::fsync(fd); }
    int fstat(int fd, struct stat& status) override { return ::fstat(fd, &status); }
    int close(int fd) override { return ::close(fd); }
    int link(const std::filesystem::path& from, const std::filesystem::path& to) override {
        return ::link(from.c_str(), to.c_str());
    }
    int rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
        return ::rename(from.c_str(), to.c_str());
    }
    int unlink(const std::filesystem::path& path) override { return ::unlink(path.c_str()); }
};

} // namespace

FileSystem& FileSystem::system() {
    // Built on first use and shared by every caller, so references to it stay good until static
    // objects are destroyed at exit.
    static SystemCalls calls;
    return calls;
}

std::string error_text(int error) {
    return std::strerror(error);
}

FileSystem::ReadResult FileSystem::read_file(const std::filesystem::path& path,
                                             std::size_t max_bytes) {
    ReadResult result;
    // Drops the bytes gathered so far, so a read that fails midway never passes for a shorter
    // file.
    auto unreadable = [&](int error) {
        result.kind = ReadResult::Kind::Unreadable;
        result.error = error;
        result.bytes.clear();
        return result;
    };
    // Non-blocking so that a pipe at the name cannot hang the start.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) {
            return result;
        }
        return unreadable(errno);
    }
    struct stat status {};
    if (fstat(fd, status) != 0) {
        // Saved first because close may set errno itself.
        int error = errno;
        close(fd);
        return unreadable(error);
    }
    if (!S_ISREG(status.st_mode)) {
        close(fd);
        result.kind = ReadResult::Kind::NotRegular;
        return result;
    }
    // Refuses a big file before reading any of it; the loop checks again because the file can grow
    // after this point.
    if (static_cast<std::uintmax_t>(status.st_size) > max_bytes) {
        close(fd);
        result.kind = ReadResult::Kind::TooLarge;
        return result;
    }
    char buffer[16384];
    for (;;) {
        ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            int error = errno;
            close(fd);
            return unreadable(error);
        }
        if (got == 0) {
            break;
        }
        result.bytes.append(buffer, static_cast<std::size_t>(got));
        if (result.bytes.size() > max_bytes) {
            close(fd);
            result.bytes.clear();
            result.kind = ReadResult::Kind::TooLarge;
            return result;
        }
    }
    close(fd);
    result.kind = ReadResult::Kind::Read;
    return result;
}

bool FileSystem::write_all(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
        // A write may take only part: with 10 bytes to go and 4 taken, done becomes 4 and the next
        // call offers the last 6.
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        // Without this a call that takes nothing would repeat forever; it sets no errno, so one is
        // supplied for the caller.
        if (written == 0) {
            errno = EIO;
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

} // namespace engine
