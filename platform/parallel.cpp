#include "platform/parallel.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <system_error>
#include <utility>

namespace tavlo {

void FirstException::Guard(const std::function<void()>& work) noexcept {
    try {
        work();
    } catch (...) {
        std::lock_guard lock(mutex_);
        if (!first_) first_ = std::current_exception();
    }
}

void FirstException::Rethrow() {
    std::exception_ptr first;
    {
        std::lock_guard lock(mutex_);
        first = std::exchange(first_, nullptr);
    }
    if (first) std::rethrow_exception(first);
}

ParallelJobs::~ParallelJobs() {
    WaitForThreads();
}

void ParallelJobs::Start(size_t count, std::function<void(size_t)> job) {
    WaitForThreads();
    job_ = std::move(job);
    for (size_t index = 0; index < count; ++index) {
        try {
            threads_.emplace_back([this, index] { Run(index); });
        } catch (const std::system_error&) {
            Run(index);
        } catch (const std::bad_alloc&) {
            Run(index);
        }
    }
}

void ParallelJobs::Join() {
    WaitForThreads();
    failure_.Rethrow();
}

void ParallelJobs::Run(size_t index) noexcept {
    failure_.Guard([&] { job_(index); });
}

void ParallelJobs::WaitForThreads() noexcept {
    for (std::thread& thread : threads_) thread.join();
    threads_.clear();
}

void ForEachInParallel(size_t count, unsigned threads, const std::function<void(size_t)>& work) {
    std::atomic<size_t> next{0};
    FirstException failure;
    const auto takeWork = [&](size_t) {
        for (size_t i = next++; i < count; i = next++) failure.Guard([&] { work(i); });
    };
    const size_t threadCount = std::clamp<size_t>(threads, 1, std::max<size_t>(count, 1));
    ParallelJobs helpers;
    // A helper that cannot start leaves its share to the threads that did.
    helpers.Start(threadCount - 1, takeWork);
    takeWork(0);
    helpers.Join();
    failure.Rethrow();
}

}  // namespace tavlo
