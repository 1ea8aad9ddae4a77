#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "png/shrink/sixteen_sets/filter_search.h"

namespace tavlo {

// What the trials running on several threads know of each other: the best
// complete file so far, and which results are known. The winner is the one
// the sequential loop picks: the smallest size below 0x7FFFFFFF, the lowest
// index among equal sizes, and index 0 when no trial gets below that start.
class TrialRace {
  public:
    // Trials that write the same bytes as a lower one (their representative)
    // are never measured: their result is known with the representative's,
    // and they lose a tie to it.
    explicit TrialRace(const std::array<int, kTrialCount>& representatives);

    // False once a file of at least `size` bytes can no longer win for this
    // trial, or once the race has failed.
    bool CanStillWin(int trial, uint64_t size) const;

    // From any thread: a measured trial's complete size, a trial given up
    // because it cannot win, or a failure that ends the whole race.
    void Complete(int trial, uint64_t size);
    void Abandon(int trial);
    void Fail();

    // On the calling thread, while the trials run elsewhere: calls progress
    // with 0, 1, 2... as the results of that many trials become known, in
    // whatever order the trials finish, until all are or the race has
    // failed. Returns how many indexes were reported.
    int ReportInOrder(const SearchProgress& progress);

    bool Failed() const { return failed_.load(); }
    int Winner() const;

  private:
    void MarkKnown(int trial);
    // Trials whose result is known; with the mutex held.
    int KnownCount() const;

    std::array<int, kTrialCount> representatives_;
    // The best (size, index) so far as one number that orders like the pair.
    std::atomic<uint64_t> best_;
    std::atomic<bool> failed_{false};
    std::mutex mutex_;
    std::condition_variable changed_;
    std::array<bool, kTrialCount> known_{};
};

}  // namespace tavlo
