#include "png/shrink/sixteen_sets/search_workers.h"

#include <algorithm>
#include <new>
#include <system_error>
#include <utility>

namespace tavlo {

int SearchWorkerCount() {
    return int(std::clamp(std::thread::hardware_concurrency(), 1u, 64u));
}

void SearchWorkers::Start(int count, std::function<void(int)> work) {
    Join();
    work_ = std::move(work);
    for (int worker = 0; worker < count; ++worker) {
        bool started = false;
        try {
            threads_.emplace_back([this, worker] { work_(worker); });
            started = true;
        } catch (const std::system_error&) {
        } catch (const std::bad_alloc&) {
        }
        if (!started) work_(worker);
    }
}

void SearchWorkers::Join() {
    for (std::thread& thread : threads_) thread.join();
    threads_.clear();
}

}  // namespace tavlo
