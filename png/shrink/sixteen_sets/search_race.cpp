#include "png/shrink/sixteen_sets/search_race.h"

#include <algorithm>

namespace tavlo {

namespace {

// The sequential loop's best size before any trial: a trial must get below it.
constexpr uint64_t kStartSize = 0x7FFFFFFF;

// Orders (size, index) pairs by size, then index; the start sorts before
// every trial of its size, so a trial has to be strictly smaller to beat it.
uint64_t RankOf(uint64_t size, int trial) {
    return std::min(size, kStartSize) * (kTrialCount + 1) + uint64_t(trial) + 1;
}

constexpr uint64_t kStartRank = kStartSize * (kTrialCount + 1);

}  // namespace

TrialRace::TrialRace(const std::array<int, kTrialCount>& representatives)
    : representatives_(representatives), best_(kStartRank) {}

bool TrialRace::CanStillWin(int trial, uint64_t size) const {
    return !failed_.load(std::memory_order_relaxed) &&
           RankOf(size, trial) < best_.load(std::memory_order_relaxed);
}

void TrialRace::Complete(int trial, uint64_t size) {
    const uint64_t rank = RankOf(size, trial);
    uint64_t best = best_.load();
    while (rank < best && !best_.compare_exchange_weak(best, rank)) {
    }
    MarkKnown(trial);
}

void TrialRace::Abandon(int trial) {
    MarkKnown(trial);
}

void TrialRace::Fail() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        failed_ = true;
    }
    changed_.notify_all();
}

void TrialRace::MarkKnown(int trial) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        known_[size_t(trial)] = true;
    }
    changed_.notify_all();
}

int TrialRace::ReportInOrder(const SearchProgress& progress) {
    int reported = 0;
    for (;;) {
        int known = 0;
        bool failed = false;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [&] { return KnownCount() > reported || failed_.load(); });
            known = KnownCount();
            failed = failed_.load();
        }
        for (; reported < known; ++reported) {
            if (progress) progress(reported);
        }
        if (reported == kTrialCount || failed) return reported;
    }
}

int TrialRace::KnownCount() const {
    int count = 0;
    for (int index = 0; index < kTrialCount; ++index)
        count += known_[size_t(representatives_[size_t(index)])] ? 1 : 0;
    return count;
}

int TrialRace::Winner() const {
    const uint64_t best = best_.load();
    return best == kStartRank ? 0 : int(best % (kTrialCount + 1)) - 1;
}

}  // namespace tavlo
