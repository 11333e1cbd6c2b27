/*
 * Records what the game asks of an ad service and turns initialisation, loads and shows into named
 * reports that wait in one first-in, first-out list. The script is read when a load or show is
 * requested and its outcome is copied into the report, so a later set_script() does not alter
 * reports already owed. deliver_next() runs one report on the calling thread, from where it goes
 * on to the main-thread queue. The mutex in Core guards the script, the records and the list.
 */
#include "engine/ads/ScriptedAdProvider.hpp"

#include <deque>
#include <functional>
#include <mutex>

namespace engine {

struct ScriptedAdProvider::Core {
    struct Owed {
        std::string name;
        std::function<void()> report;
    };

    mutable std::mutex mutex;
    Script script;
    InitializationStatus adapters;
    int initialize_calls = 0;
    int show_calls = 0;
    std::vector<std::string> units;
    std::vector<AdRequest> requests;
    std::deque<Owed> owed;

    // Caller holds the lock. Holding it over several calls also keeps the reports of one show next
    // to each other in the list.
    void owe(std::string name, std::function<void()> report) {
        owed.push_back({std::move(name), std::move(report)});
    }
};

class ScriptedAdProvider::Video : public RewardedVideo {
public:
    Video(std::string unit_id, std::shared_ptr<MainThreadQueue> queue, std::weak_ptr<Core> core)
        : RewardedVideo(std::move(unit_id), std::move(queue)), core_(std::move(core)) {}

protected:
    void start_load(const AdRequest& request, Reporter reporter) override {
        auto core = core_.lock();
        if (!core) {
            reporter.failed_to_load("The ad service has shut down.");
            return;
        }
        std::lock_guard lock(core->mutex);
        core->requests.push_back(request);
        if (core->script.load_succeeds) {
            core->owe("loaded", [reporter] { reporter.loaded(); });
        } else {
            core->owe("failed to load", [reporter, message = core->script.load_error] {
                reporter.failed_to_load(message);
            });
        }
    }

    void start_show(Reporter reporter) override {
        auto core = core_.lock();
        if (!core) {
            reporter.failed_to_show("The ad service has shut down.");
            return;
        }
        std::lock_guard lock(core->mutex);
        // Counts only shows that get this far: RewardedVideo::show() turns away a video that is
        // not loaded without calling start_show().
        ++core->show_calls;
        const Script& script = core->script;
        if (script.show_fails) {
            core->owe("failed to show", [reporter, message = script.show_error] {
                reporter.failed_to_show(message);
            });
            return;
        }
        core->owe("opening", [reporter] { reporter.opening(); });
        // The default script owes "opening", "user earned reward" and "closed", in that order;
        // with reward_earned false only the first and last are owed.
        if (script.reward_earned) {
            core->owe("user earned reward",
                      [reporter, reward = script.reward] { reporter.user_earned_reward(reward); });
        }
        core->owe("closed", [reporter] { reporter.closed(); });
    }

private:
    std::weak_ptr<Core> core_;
};

ScriptedAdProvider::ScriptedAdProvider(std::shared_ptr<MainThreadQueue> queue)
    : AdService(std::move(queue)), core_(std::make_shared<Core>()) {}

ScriptedAdProvider::~ScriptedAdProvider() = default;

void ScriptedAdProvider::set_script(const Script& script) {
    std::lock_guard lock(core_->mutex);
    core_->script = script;
}

void ScriptedAdProvider::set_adapters(InitializationStatus status) {
    std::lock_guard lock(core_->mutex);
    core_->adapters = std::move(status);
}

void ScriptedAdProvider::start_initialization(Completion complete) {
    std::lock_guard lock(core_->mutex);
    ++core_->initialize_calls;
    // The report is stored inside Core, so it holds a raw pointer; a shared one would form a cycle
    // and Core would never be freed.
    core_->owe("initialized", [core = core_.get(), complete = std::move(complete)] {
        InitializationStatus status;
        {
            std::lock_guard lock(core->mutex);
            // The adapters are read on delivery, not when initialisation is requested, so a
            // set_adapters() call made in between still takes effect.
            status = core->adapters;
        }
        complete(std::move(status));
    });
}

std::unique_ptr<RewardedVideo>
ScriptedAdProvider::create_rewarded_video(const std::string& unit_id) {
    {
        std::lock_guard lock(core_->mutex);
        core_->units.push_back(unit_id);
    }
    return std::make_unique<Video>(unit_id, queue(), core_);
}

int ScriptedAdProvider::initialize_calls() const {
    std::lock_guard lock(core_->mutex);
    return core_->initialize_calls;
}

// Returns a copy, as the other list getters do, because a reference would be read after the lock
// is gone.
std::vector<std::string> ScriptedAdProvider::created_units() const {
    std::lock_guard lock(core_->mutex);
    return core_->units;
}

std::vector<AdRequest> ScriptedAdProvider::load_requests() const {
    std::lock_guard lock(core_->mutex);
    return core_->requests;
}

int ScriptedAdProvider::show_calls() const {
    std::lock_guard lock(core_->mutex);
    return core_->show_calls;
}

std::vector<std::string> ScriptedAdProvider::undelivered() const {
    std::lock_guard lock(core_->mutex);
    std::vector<std::string> names;
    for (const auto& owed : core_->owed) {
        names.push_back(owed.name);
    }
    return names;
}

bool ScriptedAdProvider::deliver_next() {
    std::function<void()> report;
    {
        std::lock_guard lock(core_->mutex);
        if (core_->owed.empty()) {
            return false;
        }
        report = std::move(core_->owed.front().report);
        // From here undelivered() no longer lists the report, even while it is still running.
        core_->owed.pop_front();
    }
    // Outside the lock: the initialisation report reads the adapters.
    report();
    return true;
}

std::size_t ScriptedAdProvider::deliver_all() {
    std::size_t count = 0;
    // The list is looked at afresh each round, so reports that become owed during the loop are
    // delivered and counted too. After one show under the default script, with nothing else owed,
    // the result is 3.
    while (deliver_next()) {
        ++count;
    }
    return count;
}

} // namespace engine
