#pragma once

#include "engine/services/FileSystem.hpp"

#include <cerrno>
#include <map>
#include <string>
#include <vector>

namespace testing_support {

// The machine's file calls, except the ones a test tells to fail: a call on a
// file whose name is the one given fails with the given errno, every time or
// only after a number of successes. Calls on an open file are matched by the
// name it was opened under.
class FaultyFiles : public engine::FileSystem {
public:
    enum class Call { Open, Read, Write, Fsync, Close, Link, Rename, Unlink };

    struct Fault {
        Call call;
        std::string name; // a file name; a trailing '*' matches any ending
        int error;
        int successes_first = 0;
    };

    void fail(Fault fault) { faults_.push_back(fault); }
    void clear() { faults_.clear(); }
    // How many times a call was made on a file of that name.
    int count(Call call, const std::string& name) const {
        auto found = counts_.find({call, name});
        return found == counts_.end() ? 0 : found->second;
    }

    int open(const std::filesystem::path& path, int flags, mode_t mode) override {
        if (faulty(Call::Open, path)) {
            return -1;
        }
        int fd = real().open(path, flags, mode);
        if (fd >= 0) {
            names_[fd] = path;
        }
        return fd;
    }
    ssize_t read(int fd, void* buffer, std::size_t size) override {
        return faulty(Call::Read, names_[fd]) ? -1 : real().read(fd, buffer, size);
    }
    ssize_t write(int fd, const void* bytes, std::size_t size) override {
        return faulty(Call::Write, names_[fd]) ? -1 : real().write(fd, bytes, size);
    }
    int fsync(int fd) override { return faulty(Call::Fsync, names_[fd]) ? -1 : real().fsync(fd); }
    int fstat(int fd, struct stat& status) override { return real().fstat(fd, status); }
    int close(int fd) override {
        auto name = names_[fd];
        names_.erase(fd);
        int result = real().close(fd);
        return faulty(Call::Close, name) ? -1 : result;
    }
    int link(const std::filesystem::path& from, const std::filesystem::path& to) override {
        return faulty(Call::Link, from) ? -1 : real().link(from, to);
    }
    int rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
        return faulty(Call::Rename, from) ? -1 : real().rename(from, to);
    }
    int unlink(const std::filesystem::path& path) override {
        return faulty(Call::Unlink, path) ? -1 : real().unlink(path);
    }

private:
    static engine::FileSystem& real() { return engine::FileSystem::system(); }

    static bool matches(const std::string& pattern, const std::string& name) {
        if (!pattern.empty() && pattern.back() == '*') {
            return name.starts_with(pattern.substr(0, pattern.size() - 1));
        }
        return name == pattern;
    }

    bool faulty(Call call, const std::filesystem::path& path) {
        const std::string name = path.filename().string();
        ++counts_[{call, name}];
        for (auto& fault : faults_) {
            if (fault.call == call && matches(fault.name, name)) {
                if (fault.successes_first > 0) {
                    --fault.successes_first;
                    return false;
                }
                errno = fault.error;
                return true;
            }
        }
        return false;
    }

    std::vector<Fault> faults_;
    std::map<int, std::filesystem::path> names_;
    std::map<std::pair<Call, std::string>, int> counts_;
};

} // namespace testing_support
