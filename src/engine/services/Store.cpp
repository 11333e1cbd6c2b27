/*
 * Keeps typed values in memory under string keys, together with one pending notice for the player.
 * The typed setters all end in set(), and the getters read the same map without converting between
 * types. Nothing here reaches a disk: a derived store does that in flush(), working from values().
 */
#include "engine/services/Store.hpp"

#include <utility>

namespace engine {

bool Store::has_key(std::string_view key) const {
    return values_.find(key) != values_.end();
}

// A value stored under another type reads as the fallback, as a missing key would.
int Store::get_int(std::string_view key, int fallback) const {
    auto found = values_.find(key);
    if (found == values_.end()) {
        return fallback;
    }
    // get_if gives null for another type, so a key last set as the float 2.0 reads here as the
    // fallback, not as 2.
    if (auto* value = std::get_if<int>(&found->second)) {
        return *value;
    }
    return fallback;
}

float Store::get_float(std::string_view key, float fallback) const {
    auto found = values_.find(key);
    if (found == values_.end()) {
        return fallback;
    }
    if (auto* value = std::get_if<float>(&found->second)) {
        return *value;
    }
    return fallback;
}

std::string Store::get_string(std::string_view key, std::string_view fallback) const {
    auto found = values_.find(key);
    if (found == values_.end()) {
        return std::string(fallback);
    }
    if (auto* value = std::get_if<std::string>(&found->second)) {
        return *value;
    }
    return std::string(fallback);
}

void Store::set(std::string_view key, Value value) {
    auto found = values_.find(key);
    if (found == values_.end()) {
        values_.emplace(std::string(key), std::move(value));
    } else {
        // The new value replaces the type too: an int key set as a float is a float from then on.
        found->second = std::move(value);
    }
}

void Store::delete_key(std::string_view key) {
    auto found = values_.find(key);
    if (found != values_.end()) {
        values_.erase(found);
    }
}

void Store::delete_all() {
    values_.clear();
}

std::optional<Store::Value> Store::backup_value(std::string_view) const {
    return std::nullopt;
}

void Store::notify(std::string text) {
    // Unread notices are joined by a space, so none is lost before take_notice().
    notice_ = notice_.empty() ? std::move(text) : notice_ + " " + text;
}

std::string Store::take_notice() {
    return std::exchange(notice_, std::string());
}

} // namespace engine
