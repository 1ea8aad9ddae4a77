/*
 * Tests TrialRace, which gathers completed or abandoned trial sizes, possibly from another thread,
 * and names a winner. The winner has the smallest size, ties go to the lower index, and a size
 * counts only if it is strictly below the start size 0x7FFFFFFF. Each test builds a race from a
 * representatives array and drives it with Complete, Abandon or Fail. It then checks Winner,
 * CanStillWin, or the sequence ReportInOrder passes to its callback on the calling thread.
 */
#include "png/shrink/sixteen_sets/search_race.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <numeric>
#include <thread>
#include <vector>

namespace tavlo {
namespace {

// Representatives where each trial stands only for itself, so completing one trial never settles
// another.
std::array<int, kTrialCount> EachItsOwn() {
    std::array<int, kTrialCount> representatives{};
    std::iota(representatives.begin(), representatives.end(), 0);
    return representatives;
}

struct Result {
    int Trial;
    uint64_t Size;  // kGaveUp: abandoned
};
// All bits set marks a result to feed through Abandon instead of Complete; no size in the cases
// reaches it.
constexpr uint64_t kGaveUp = ~uint64_t(0);

TEST(TrialRaceTest, WinnerFollowsTheSequentialRule) {
    struct Case {
        const char* name;
        std::vector<Result> results;  // in the order they come in
        int want;
    };
    // When nothing beats the start size the winner is 0, as in the first, fifth and seventh cases.
    // Cut to 32 bits, 0x1'0000'0010 would read 0x10 and win, so an expected 0 shows the full
    // 64-bit size is compared.
    const Case cases[] = {
        {"nothing complete", {{0, kGaveUp}, {9, kGaveUp}}, 0},
        {"smallest", {{2, 50}, {1, 60}, {7, 51}}, 2},
        {"tie to the lower index, lower first", {{3, 100}, {5, 100}}, 3},
        {"tie to the lower index, lower last", {{5, 100}, {3, 100}}, 3},
        {"the start size is not beaten by an equal one", {{7, 0x7FFFFFFF}}, 0},
        {"just below the start size", {{15, 0x7FFFFFFE}}, 15},
        {"beyond 32 bits", {{4, 0x1'0000'0010}}, 0},
        {"index 15 alone is best", {{0, 90}, {15, 80}, {8, 81}}, 15},
    };
    for (const Case& c : cases) {
        // A fresh race for each case, so no result carries over between cases.
        TrialRace race(EachItsOwn());
        for (const Result& r : c.results) {
            if (r.Size == kGaveUp) {
                race.Abandon(r.Trial);
            } else {
                race.Complete(r.Trial, r.Size);
            }
        }
        EXPECT_EQ(race.Winner(), c.want) << c.name;
    }
}

TEST(TrialRaceTest, ATrialMayGoOnOnlyWhileItCanWin) {
    TrialRace race(EachItsOwn());
    EXPECT_TRUE(race.CanStillWin(6, 0x7FFFFFFE));
    // Equal to the start size is not enough: even trial 0, which wins every tie, cannot go on at
    // 0x7FFFFFFF.
    EXPECT_FALSE(race.CanStillWin(0, 0x7FFFFFFF)) << "the start size must be beaten";
    race.Complete(4, 100);
    struct Case {
        int trial;
        uint64_t size;
        bool want;
    };
    // After trial 4 completes at 100, a rival may go on with a smaller size, or with 100 at a
    // lower index; trial 4 at its own size cannot improve on itself.
    const Case cases[] = {
        {3, 100, true},  // a lower index wins the tie
        {5, 100, false}, {5, 99, true}, {0, 101, false}, {4, 100, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(race.CanStillWin(c.trial, c.size), c.want) << c.trial << " at " << c.size;
    }
    race.Fail();
    EXPECT_FALSE(race.CanStillWin(3, 1)) << "a failed race stops everyone";
}

TEST(TrialRaceTest, ReportsInIndexOrderOnTheCallingThread) {
    // Odd trials write what the even trial below them writes.
    std::array<int, kTrialCount> representatives{};
    // Clearing the low bit maps trials 6 and 7 both to 6, so completing 6 also settles 7.
    for (int i = 0; i < kTrialCount; ++i) representatives[size_t(i)] = i & ~1;
    TrialRace race(representatives);
    std::thread worker([&] {
        // Only even trials complete, highest first, at sizes 1000 - trial. Trial 14 at 986 is
        // smallest, and it wins the tie with trial 15, which shares its result.
        for (int trial = kTrialCount - 2; trial >= 0; trial -= 2)
            race.Complete(trial, uint64_t(1000 - trial));
    });
    const std::thread::id caller = std::this_thread::get_id();
    std::vector<int> reported;
    // The callback gets 0, 1, 2, … in turn, one value per settled trial, all on this thread. The
    // call returns the count reported, here every trial, although only half of them call Complete.
    EXPECT_EQ(race.ReportInOrder([&](int index) {
        EXPECT_EQ(std::this_thread::get_id(), caller);
        reported.push_back(index);
    }),
              kTrialCount);
    worker.join();
    std::vector<int> want(kTrialCount);
    std::iota(want.begin(), want.end(), 0);
    EXPECT_EQ(reported, want);
    EXPECT_EQ(race.Winner(), 14);
}

// The report follows the trials as they finish: the last trial finishing
// first moves the progress, not only the first trial finishing.
TEST(TrialRaceTest, ReportsAsTrialsFinishInAnyOrder) {
    TrialRace race(EachItsOwn());
    std::mutex mutex;
    std::condition_variable heard;
    int reports = 0;
    int reportsBeforeTheLast = -1;
    std::thread worker([&] {
        // Trials finish from the highest index down, at 100 + trial, so progress must move as soon
        // as trial 15 finishes, before any lower trial.
        for (int trial = kTrialCount - 1; trial >= 0; --trial) {
            std::unique_lock<std::mutex> lock(mutex);
            // Captured just before trial 0 completes; expecting kTrialCount - 1 shows every
            // earlier completion was already reported.
            if (trial == 0) reportsBeforeTheLast = reports;
            lock.unlock();
            race.Complete(trial, uint64_t(100 + trial));
            // Each result is heard before the next trial finishes; the bound
            // only keeps a report that never comes from hanging the test.
            lock.lock();
            heard.wait_for(lock, std::chrono::seconds(10),
                           [&] { return reports == kTrialCount - trial; });
        }
    });
    std::vector<int> reported;
    EXPECT_EQ(race.ReportInOrder([&](int index) {
        reported.push_back(index);
        std::lock_guard<std::mutex> lock(mutex);
        ++reports;
        heard.notify_all();
    }),
              kTrialCount);
    worker.join();
    EXPECT_EQ(reportsBeforeTheLast, kTrialCount - 1);
    std::vector<int> want(kTrialCount);
    std::iota(want.begin(), want.end(), 0);
    EXPECT_EQ(reported, want);
    // Trial 0 has the smallest size, 100.
    EXPECT_EQ(race.Winner(), 0);
}

TEST(TrialRaceTest, AFailureEndsTheReport) {
    TrialRace race(EachItsOwn());
    race.Complete(0, 10);
    race.Complete(1, 10);
    race.Fail();
    int count = 0;
    // Reporting stops at the failure: the two completed trials are reported and the call returns
    // 2, not kTrialCount.
    EXPECT_EQ(race.ReportInOrder([&](int) { ++count; }), 2);
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(race.Failed());
}

}  // namespace
}  // namespace tavlo
