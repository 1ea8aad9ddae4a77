// Work in parallel: every job runs exactly once, also where the system
// refuses threads, and an exception on another thread reaches the caller
// instead of ending the process.
#include "platform/parallel.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace tavlo {
namespace {

// While it lives, a new thread asks for more stack than an address space
// holds, so none can start.
class ThreadsRefused {
  public:
    ThreadsRefused() {
        pthread_getattr_default_np(&saved_);
        pthread_attr_t huge;
        pthread_attr_init(&huge);
        pthread_attr_setstacksize(&huge, size_t(1) << 52);
        pthread_setattr_default_np(&huge);
        pthread_attr_destroy(&huge);
    }
    ~ThreadsRefused() {
        pthread_setattr_default_np(&saved_);
        pthread_attr_destroy(&saved_);
    }

  private:
    pthread_attr_t saved_;
};

// How often each job ran, and on which thread.
struct Record {
    explicit Record(size_t count) : Runs(count), Threads(count) {}
    void Ran(size_t i) {
        ++Runs[i];
        Threads[i] = std::this_thread::get_id();
    }
    bool EachRanOnce() const {
        for (const std::atomic<int>& runs : Runs) {
            if (runs != 1) return false;
        }
        return true;
    }
    std::vector<std::atomic<int>> Runs;
    std::vector<std::thread::id> Threads;
};

TEST(ForEachInParallel, RunsEveryIndexOnce) {
    struct Case {
        size_t Count;
        unsigned Threads;
    };
    for (const Case c : {Case{0, 4}, Case{1, 4}, Case{5, 1}, Case{7, 3}, Case{3, 8}, Case{4, 0}}) {
        Record record(c.Count);
        ForEachInParallel(c.Count, c.Threads, [&](size_t i) { record.Ran(i); });
        EXPECT_TRUE(record.EachRanOnce()) << c.Count << " on " << c.Threads;
    }
}

TEST(ForEachInParallel, DoesAllOnTheCallingThreadWhenNoOtherStarts) {
    Record record(8);
    {
        ThreadsRefused refused;
        ForEachInParallel(8, 4, [&](size_t i) { record.Ran(i); });
    }
    EXPECT_TRUE(record.EachRanOnce());
    for (std::thread::id thread : record.Threads) EXPECT_EQ(thread, std::this_thread::get_id());
}

TEST(ForEachInParallel, ThrowsTheFirstExceptionAfterEveryIndexRan) {
    Record record(6);
    EXPECT_THROW(ForEachInParallel(6, 3,
                                   [&](size_t i) {
                                       record.Ran(i);
                                       if (i % 2 == 1) throw std::runtime_error("odd");
                                   }),
                 std::runtime_error);
    EXPECT_TRUE(record.EachRanOnce());
}

TEST(ParallelJobs, RunsEachJobOnAThreadOfItsOwn) {
    Record record(3);
    ParallelJobs jobs;
    jobs.Start(3, [&](size_t i) { record.Ran(i); });
    jobs.Join();
    EXPECT_TRUE(record.EachRanOnce());
    for (std::thread::id thread : record.Threads) EXPECT_NE(thread, std::this_thread::get_id());
}

TEST(ParallelJobs, RunsAJobThatGetsNoThreadInsideStart) {
    Record record(3);
    ParallelJobs jobs;
    {
        ThreadsRefused refused;
        jobs.Start(3, [&](size_t i) { record.Ran(i); });
    }
    EXPECT_TRUE(record.EachRanOnce());
    for (std::thread::id thread : record.Threads) EXPECT_EQ(thread, std::this_thread::get_id());
    jobs.Join();
}

TEST(ParallelJobs, JoinThrowsWhatEscapedAJobOnAnyThread) {
    for (bool threadsRefused : {false, true}) {
        Record record(4);
        ParallelJobs jobs;
        {
            std::optional<ThreadsRefused> refused;
            if (threadsRefused) refused.emplace();
            jobs.Start(4, [&](size_t i) {
                record.Ran(i);
                if (i == 2) throw std::out_of_range("job 2");
            });
        }
        EXPECT_THROW(jobs.Join(), std::out_of_range) << threadsRefused;
        EXPECT_TRUE(record.EachRanOnce()) << threadsRefused;
        // Thrown once: a later Join has nothing more to say.
        EXPECT_NO_THROW(jobs.Join());
    }
}

}  // namespace
}  // namespace tavlo
