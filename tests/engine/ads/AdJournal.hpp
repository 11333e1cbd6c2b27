/*
 * Turns a rewarded video's callbacks into lines of text, so that a test can compare a whole run of
 * events, order included, with a list of strings. One journal can watch several videos, whose
 * lines then mix in order of arrival.
 */
#pragma once

#include "engine/ads/RewardedVideo.hpp"

#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace ads_testing {

// Subscribes to all six notifications of a video and writes each as a line;
// notes any that arrive off the thread that built the journal.
struct AdJournal {
    std::vector<std::string> lines;
    std::thread::id main_thread = std::this_thread::get_id();
    int off_main_thread = 0;

    void watch(engine::RewardedVideo& video) {
        // The handlers keep a pointer to this journal, so it must stay in place for as long as
        // they can be called.
        video.on_loaded([this](engine::RewardedVideo&) { note("loaded"); });
        video.on_failed_to_load([this](engine::RewardedVideo&, const engine::AdError& error) {
            note("failed to load: " + error.message);
        });
        video.on_opening([this](engine::RewardedVideo&) { note("opening"); });
        video.on_failed_to_show([this](engine::RewardedVideo&, const engine::AdError& error) {
            note("failed to show: " + error.message);
        });
        video.on_user_earned_reward([this](engine::RewardedVideo&, const engine::AdReward& reward) {
            // The amount is cut to a whole number, giving a line such as "reward: coins 500".
            note("reward: " + reward.type + " " + std::to_string(static_cast<int>(reward.amount)));
        });
        video.on_closed([this](engine::RewardedVideo&) { note("closed"); });
    }

    void note(std::string line) {
        if (std::this_thread::get_id() != main_thread) {
            ++off_main_thread;
        }
        lines.push_back(std::move(line));
    }

    // Hands over the lines and leaves the list empty, so the next call returns only what came
    // after this one.
    std::vector<std::string> take() { return std::exchange(lines, {}); }
};

} // namespace ads_testing
