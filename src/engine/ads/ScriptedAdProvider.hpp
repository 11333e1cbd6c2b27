#pragma once

#include "engine/ads/AdReward.hpp"
#include "engine/ads/AdService.hpp"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// An ad service for tests. Nothing happens on its own: every report the
// service owes (initialisation done, loaded or failed, opening, reward,
// closed) waits in a list until the test delivers it, from the main thread or
// from a thread of its own, so the test decides when each one comes. The
// script decides the outcome of each load and show at the moment it is asked.
class ScriptedAdProvider : public AdService {
public:
    struct Script {
        bool load_succeeds = true;
        std::string load_error = "No fill.";
        bool show_fails = false;
        std::string show_error = "The ad could not be shown.";
        // Watched to the end (reward, then closed) or skipped (closed only).
        bool reward_earned = true;
        AdReward reward{"coins", 10};
    };

    explicit ScriptedAdProvider(std::shared_ptr<MainThreadQueue> queue);
    ~ScriptedAdProvider() override;

    void set_script(const Script& script);
    // The report initialisation will complete with.
    void set_adapters(InitializationStatus status);

    std::unique_ptr<RewardedVideo> create_rewarded_video(const std::string& unit_id) override;
    std::string rewarded_test_unit_id() const override { return "scripted-rewarded-test-unit"; }

    // What the game asked for.
    int initialize_calls() const;
    std::vector<std::string> created_units() const;
    std::vector<AdRequest> load_requests() const;
    int show_calls() const;

    // The undelivered reports, oldest first: "initialized", "loaded",
    // "failed to load", "opening", "failed to show", "user earned reward",
    // "closed".
    std::vector<std::string> undelivered() const;
    // Reports the oldest undelivered one; false when there is none. Any thread.
    bool deliver_next();
    std::size_t deliver_all();

protected:
    void start_initialization(Completion complete) override;

private:
    class Video;
    struct Core;

    std::shared_ptr<Core> core_;
};

} // namespace engine
