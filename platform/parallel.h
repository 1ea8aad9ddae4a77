#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tavlo {

// The first exception that escaped work on some thread, kept for the thread
// that waits for the work to end.
class FirstException {
  public:
    // Runs work; what escapes it is kept when it is the first.
    void Guard(const std::function<void()>& work) noexcept;
    // Throws the kept exception, if any, and forgets it.
    void Rethrow();

  private:
    std::mutex mutex_;
    std::exception_ptr first_;
};

// Jobs that run beside the calling thread, each on a thread of its own. A
// job that cannot get a thread (the system refuses one) runs on the calling
// thread inside Start, so every job runs exactly once whatever the system
// allows. An exception that escapes a job would end the process on a thread
// of its own; it is kept instead, and Join throws the first one once every
// job has ended.
class ParallelJobs {
  public:
    ParallelJobs() = default;
    // Waits for every job; an exception no Join threw is dropped.
    ~ParallelJobs();
    ParallelJobs(const ParallelJobs&) = delete;
    ParallelJobs& operator=(const ParallelJobs&) = delete;

    // Starts job(0) .. job(count - 1), after waiting for any started before.
    void Start(size_t count, std::function<void(size_t)> job);
    // Waits for every started job, then throws the first exception one let escape.
    void Join();

  private:
    void Run(size_t index) noexcept;
    void WaitForThreads() noexcept;

    std::function<void(size_t)> job_;
    std::vector<std::thread> threads_;
    FirstException failure_;
};

// Runs work(i) for every i below count on the calling thread and up to
// threads - 1 more, each taking the next i as it finishes one; with fewer
// threads than asked for when the system refuses some. Every i runs once,
// even after others threw; the first exception is thrown once all ended.
void ForEachInParallel(size_t count, unsigned threads, const std::function<void(size_t)>& work);

}  // namespace tavlo
