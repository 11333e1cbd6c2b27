#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

// The persistent key-value store of the player's progress: 32-bit integers,
// floats and strings. An absent key reads as 0 (or an empty string).
class Store {
public:
    using Value = std::variant<int, float, std::string>;

    virtual ~Store() = default;

    bool has_key(std::string_view key) const;
    int get_int(std::string_view key, int fallback = 0) const;
    float get_float(std::string_view key, float fallback = 0) const;
    std::string get_string(std::string_view key, std::string_view fallback = "") const;
    void set_int(std::string_view key, int value) { set(key, value); }
    void set_float(std::string_view key, float value) { set(key, value); }
    void set_string(std::string_view key, std::string value) { set(key, std::move(value)); }
    void delete_key(std::string_view key);
    void delete_all();

    // Makes everything written so far permanent.
    virtual void flush() {}

    // What `key` held in the store's last good copy (a backup file), if the
    // store keeps one and it holds the key.
    virtual std::optional<Value> backup_value(std::string_view key) const;

    // A line for the player about their progress, shown once: take_notice()
    // returns what was said since the last call and clears it.
    void notify(std::string text);
    std::string take_notice();

    const std::map<std::string, Value, std::less<>>& values() const { return values_; }
    void replace_all(std::map<std::string, Value, std::less<>> values) {
        values_ = std::move(values);
    }

protected:
    void set(std::string_view key, Value value);

private:
    std::map<std::string, Value, std::less<>> values_;
    std::string notice_;
};

// A store that lives only as long as the process: for tests and scenarios.
class MemoryStore : public Store {
public:
    int flush_count() const { return flushes_; }
    void flush() override { ++flushes_; }

private:
    int flushes_ = 0;
};

} // namespace engine
