#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

namespace engine {

// The system calls that the progress, settings and log files go through, so
// that a test can make any one of them fail at a chosen moment. Each returns
// what its system call returns and sets errno the same way.
class FileSystem {
public:
    virtual ~FileSystem() = default;

    virtual int open(const std::filesystem::path& path, int flags, mode_t mode = 0) = 0;
    virtual ssize_t read(int fd, void* buffer, std::size_t size) = 0;
    virtual ssize_t write(int fd, const void* bytes, std::size_t size) = 0;
    virtual int fsync(int fd) = 0;
    virtual int fstat(int fd, struct stat& status) = 0;
    virtual int close(int fd) = 0;
    virtual int link(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
    virtual int rename(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
    virtual int unlink(const std::filesystem::path& path) = 0;

    // The machine's own calls.
    static FileSystem& system();

    // A whole small file, read through the calls above.
    struct ReadResult {
        enum class Kind {
            Missing,    // no such file
            Read,       // `bytes` holds it
            NotRegular, // a folder, a device, a pipe
            TooLarge,   // more than the limit
            Unreadable, // open or read failed for another reason; `error` says which
        } kind = Kind::Missing;
        std::string bytes;
        int error = 0; // errno when Unreadable
    };
    ReadResult read_file(const std::filesystem::path& path, std::size_t max_bytes);
    // Writes every byte, retrying short writes; false with errno set otherwise.
    bool write_all(int fd, const std::string& bytes);
};

// The text of an errno value.
std::string error_text(int error);

} // namespace engine
