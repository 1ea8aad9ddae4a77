#pragma once

#include <functional>
#include <thread>
#include <vector>

namespace tavlo {

// One thread per core pays off: the search's work is all computation.
int SearchWorkerCount();

// Runs work(0) .. work(count - 1) at the same time, each on a thread of its
// own. A piece of work that cannot get a thread runs on the calling thread
// inside Start, so every piece runs exactly once whatever the system allows.
// The work must not let an exception escape.
class SearchWorkers {
  public:
    SearchWorkers() = default;
    ~SearchWorkers() { Join(); }
    SearchWorkers(const SearchWorkers&) = delete;
    SearchWorkers& operator=(const SearchWorkers&) = delete;

    void Start(int count, std::function<void(int)> work);
    // Waits for every started thread.
    void Join();

  private:
    std::function<void(int)> work_;
    std::vector<std::thread> threads_;
};

}  // namespace tavlo
