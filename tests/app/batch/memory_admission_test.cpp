// Memory admission: files start together only while their expected peaks fit.
#include "app/batch/memory_admission.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <thread>

#include "platform/parallel.h"

namespace tavlo {
namespace {

using namespace std::chrono_literals;

constexpr uint64_t kMiB = 1024 * 1024;

// How many of the files start together when jobs workers take them in
// order and pass the admission as a batch run does, each file staying until
// they are all let go. Waits for expected to start, then a little longer for
// any that should not.
size_t StartedTogether(const std::vector<uint64_t>& needs, uint64_t limit, unsigned jobs,
                       size_t expected) {
    MemoryAdmission admission(limit);
    std::mutex mutex;
    std::condition_variable changed;
    size_t started = 0;
    bool letGo = false;
    std::thread run([&] {
        ForEachInParallel(needs.size(), jobs, [&](size_t index) {
            admission.Enter(index, needs[index]);
            {
                std::unique_lock lock(mutex);
                ++started;
                changed.notify_all();
                changed.wait(lock, [&] { return letGo; });
            }
            admission.Leave(needs[index]);
        });
    });
    std::unique_lock lock(mutex);
    changed.wait_for(lock, 30s, [&] { return started >= expected; });
    lock.unlock();
    std::this_thread::sleep_for(50ms);
    lock.lock();
    const size_t together = started;
    letGo = true;
    changed.notify_all();
    lock.unlock();
    run.join();
    EXPECT_EQ(started, needs.size()) << "every file ran in the end";
    return together;
}

TEST(MemoryAdmission, FilesStartTogetherWhileTheirPeaksFit) {
    struct Case {
        const char* Name;
        std::vector<uint64_t> Needs;
        uint64_t Limit;
        unsigned Jobs;
        size_t AtOnce;
    };
    const Case cases[] = {
        {"small files fill the jobs", {10, 10, 10, 10}, 1000, 2, 2},
        {"as many as fit", {300, 300, 300, 300}, 1000, 4, 3},
        {"exactly the limit", {500, 500}, 1000, 2, 2},
        {"a file past the limit runs alone", {1500, 10, 10}, 1000, 4, 1},
        {"nothing starts beside a file past the limit", {10, 1500, 10}, 1000, 4, 1},
        {"files keep their order", {600, 600, 10}, 1000, 3, 1},
        {"one job", {1, 1}, 1000, 1, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StartedTogether(c.Needs, c.Limit, c.Jobs, c.AtOnce), c.AtOnce) << c.Name;
}

TEST(MemoryAdmission, PeaksFollowThePictureAndTheEffort) {
    const PictureSize grey{16384, 16384, 8, 0};
    const uint64_t held = uint64_t(16384) * 16384;
    const uint64_t quick = EstimatedPeak(grey, 1, 4 * kMiB);
    EXPECT_GE(quick, 2 * held);
    EXPECT_LE(quick, 2 * held + 128 * kMiB);
    EXPECT_EQ(EstimatedPeak(grey, 2, 4 * kMiB), quick);
    EXPECT_GE(EstimatedPeak(grey, 3, 4 * kMiB), 3 * held);
    // Palette indexes may become colours of four bytes each.
    const PictureSize palette{4096, 4096, 8, 3};
    EXPECT_GE(EstimatedPeak(palette, 1, 0), 5 * uint64_t(4096) * 4096);
    // Two files that fit a limit side by side start together; two copies
    // of the huge grey picture in 1 GiB do not.
    EXPECT_FALSE(Admits(quick, 1, quick, 1024 * kMiB));
    EXPECT_TRUE(Admits(quick, 1, quick, 2 * quick));
}

}  // namespace
}  // namespace tavlo
