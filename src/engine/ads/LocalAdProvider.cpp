/*
 * Simulates a rewarded video with a timed sponsor card. Loads, card expiries and reports become
 * jobs with a due time in one mutex-guarded Core, and either the worker thread or run_due() takes
 * them out, earliest first, and runs them with the mutex released. The jobs speak through a
 * Reporter, which posts to the main-thread queue. Videos hold the Core weakly, so one that
 * outlives the provider reports a failure instead of reaching freed state.
 */
#include "engine/ads/LocalAdProvider.hpp"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace engine {

namespace {

double steady_seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

struct LocalAdProvider::Core {
    struct Job {
        double due;
        // Breaks ties in due. Under a clock that stands still, two jobs scheduled with delay 0 get
        // the same due time and must still run in the order they were scheduled.
        std::uint64_t order;
        std::function<void()> run;
    };

    explicit Core(Options settings) : options(std::move(settings)) {
        if (!options.clock) {
            options.clock = steady_seconds;
        }
    }

    double now() const { return options.clock(); }

    // Caller holds the lock.
    void schedule(double delay, std::function<void()> run) {
        jobs.push_back({now() + delay, next_order++, std::move(run)});
        // The new job may be due before the one the worker is sleeping towards, so the worker has
        // to wake and choose again.
        wake.notify_all();
    }

    // Caller holds the lock.
    SponsorCard card_locked() const {
        SponsorCard card;
        card.title = options.sponsor;
        if (!showing) {
            return card;
        }
        const double shown_for = now() - shown_at;
        card.showing = true;
        // With the default options, 3 seconds into a card this gives 2 seconds left and skipping
        // allowed. The clamp covers the moment after the time is up but before the closing job has
        // run, when the card still counts as showing.
        card.seconds_left = std::max(0.0, options.card_seconds - shown_for);
        card.skip_allowed = shown_for >= options.skip_after;
        return card;
    }

    // Ends the card with card_id if it is still up; nullopt if it was skipped
    // or replaced in the meantime. Caller holds the lock.
    std::optional<RewardedVideo::Reporter> close_card(std::uint64_t id) {
        // A skip leaves the card's closing job in the list. If card 1 is skipped and card 2 goes
        // up, the old job arrives with id 1 while card_id is 2, and must not end card 2.
        if (!showing || card_id != id) {
            return std::nullopt;
        }
        showing = false;
        return std::exchange(viewer, std::nullopt);
    }

    // Caller holds the lock; the job leaves the list.
    std::function<void()> take_due() {
        auto next = std::min_element(jobs.begin(), jobs.end(), [](const Job& a, const Job& b) {
            return a.due != b.due ? a.due < b.due : a.order < b.order;
        });
        // The empty function returned here is what ends the loop in run_due().
        if (next == jobs.end() || next->due > now()) {
            return {};
        }
        auto run = std::move(next->run);
        jobs.erase(next);
        return run;
    }

    void work() {
        std::unique_lock lock(mutex);
        // Both waits go back to the top of the loop, so after any wake-up, spurious or not,
        // stopping, the job list and the clock are looked at afresh.
        while (!stopping) {
            if (jobs.empty()) {
                wake.wait(lock);
                continue;
            }
            auto next = std::min_element(jobs.begin(), jobs.end(), [](const Job& a, const Job& b) {
                return a.due != b.due ? a.due < b.due : a.order < b.order;
            });
            const double wait = next->due - now();
            if (wait > 0) {
                // The wait is worked out from options.clock but slept in real time, which is why a
                // clock moved by hand needs clock_moved() to cut the sleep short.
                wake.wait_for(lock, std::chrono::duration<double>(wait));
                continue;
            }
            // The job is moved out and erased before unlocking, because another thread may then
            // add to the vector and invalidate the iterator.
            auto run = std::move(next->run);
            jobs.erase(next);
            // A card's closing job locks this same mutex, so running it with the lock held would
            // deadlock.
            lock.unlock();
            run();
            lock.lock();
        }
    }

    Options options;
    mutable std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    std::vector<Job> jobs;
    std::uint64_t next_order = 0;

    Presenter presenter;
    bool showing = false;
    double shown_at = 0;
    std::uint64_t card_id = 0;
    std::optional<RewardedVideo::Reporter> viewer; // the video whose card shows
};

class LocalAdProvider::Video : public RewardedVideo {
public:
    Video(std::string unit_id, std::shared_ptr<MainThreadQueue> queue, std::weak_ptr<Core> core)
        : RewardedVideo(std::move(unit_id), std::move(queue)), core_(std::move(core)) {}

protected:
    void start_load(const AdRequest&, Reporter reporter) override {
        auto core = core_.lock();
        if (!core) {
            reporter.failed_to_load("The ad service has shut down.");
            return;
        }
        std::lock_guard lock(core->mutex);
        core->schedule(core->options.load_delay, [reporter] { reporter.loaded(); });
    }

    void start_show(Reporter reporter) override {
        auto core = core_.lock();
        if (!core) {
            reporter.failed_to_show("The ad service has shut down.");
            return;
        }
        Presenter presenter;
        SponsorCard card;
        {
            std::lock_guard lock(core->mutex);
            if (core->showing) {
                core->schedule(0, [reporter] {
                    reporter.failed_to_show("Another rewarded video is showing.");
                });
                return;
            }
            core->showing = true;
            core->shown_at = core->now();
            const std::uint64_t id = ++core->card_id;
            core->viewer = reporter;
            core->schedule(0, [reporter] { reporter.opening(); });
            // A raw pointer, since the job sits in Core's own list and a shared pointer there
            // would keep Core alive in a cycle. It stays valid because jobs run either on the
            // worker, which the destructor joins, or inside run_due().
            Core* raw = core.get();
            core->schedule(core->options.card_seconds, [raw, id] {
                std::optional<Reporter> viewer;
                {
                    std::lock_guard inner(raw->mutex);
                    viewer = raw->close_card(id);
                }
                if (viewer) {
                    // The reward goes first: a handler may destroy the video when it closes, and a
                    // reward reported after that would be dropped.
                    viewer->user_earned_reward(raw->options.reward);
                    viewer->closed();
                }
            });
            presenter = core->presenter;
            card = core->card_locked();
        }
        // Called after the lock is released, so that a presenter may itself call card() or skip(),
        // which take the mutex.
        if (presenter) {
            presenter(card);
        }
    }

private:
    std::weak_ptr<Core> core_;
};

LocalAdProvider::LocalAdProvider(std::shared_ptr<MainThreadQueue> queue)
    : LocalAdProvider(std::move(queue), Options{}) {}

LocalAdProvider::LocalAdProvider(std::shared_ptr<MainThreadQueue> queue, Options options)
    : AdService(std::move(queue)), core_(std::make_shared<Core>(std::move(options))) {
    if (core_->options.own_thread) {
        worker_ = std::thread([core = core_.get()] { core->work(); });
    }
}

LocalAdProvider::~LocalAdProvider() {
    if (!worker_.joinable()) {
        return;
    }
    {
        std::lock_guard lock(core_->mutex);
        // Set under the mutex so that the worker cannot miss it between testing stopping and
        // starting to wait. A job already running finishes before the join returns.
        core_->stopping = true;
    }
    core_->wake.notify_all();
    worker_.join();
}

void LocalAdProvider::run_due() {
    if (worker_.joinable()) {
        return;
    }
    std::unique_lock lock(core_->mutex);
    // A job may schedule more that are due at once (a card's opening report).
    while (auto run = core_->take_due()) {
        lock.unlock();
        run();
        lock.lock();
    }
}

void LocalAdProvider::set_presenter(Presenter presenter) {
    std::lock_guard lock(core_->mutex);
    core_->presenter = std::move(presenter);
}

SponsorCard LocalAdProvider::card() const {
    std::lock_guard lock(core_->mutex);
    return core_->card_locked();
}

bool LocalAdProvider::skip() {
    std::lock_guard lock(core_->mutex);
    // card_locked() leaves skip_allowed false when no card is up, so this one test covers both
    // refusals.
    if (!core_->card_locked().skip_allowed) {
        return false;
    }
    auto viewer = core_->close_card(core_->card_id);
    if (viewer) {
        // Going through the job list keeps this report behind an opening report that has not run
        // yet.
        core_->schedule(0, [viewer = *viewer] { viewer.closed(); });
    }
    return true;
}

void LocalAdProvider::clock_moved() {
    // Taking the lock orders this after a worker that is about to wait.
    std::lock_guard lock(core_->mutex);
    core_->wake.notify_all();
}

void LocalAdProvider::start_initialization(Completion complete) {
    std::lock_guard lock(core_->mutex);
    core_->schedule(0, [complete = std::move(complete)] {
        InitializationStatus status;
        status.adapters["LocalSponsorCardAdapter"] = AdapterState::Ready;
        complete(std::move(status));
    });
}

std::unique_ptr<RewardedVideo> LocalAdProvider::create_rewarded_video(const std::string& unit_id) {
    return std::make_unique<Video>(unit_id, queue(), core_);
}

} // namespace engine
