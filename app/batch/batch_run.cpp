#include "app/batch/batch_run.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <thread>

namespace tavlo {

namespace {

// The files still to start, and the outcomes still to hand on in order.
class BatchQueue {
  public:
    BatchQueue(const std::vector<InputFile>& files, const OutcomeSink& sink)
        : files_(files), sink_(sink), outcomes_(files.size()) {}

    // The index of the next file to work on, or nothing when all are taken.
    std::optional<size_t> Take() {
        std::lock_guard lock(mutex_);
        if (next_ == files_.size()) return std::nullopt;
        return next_++;
    }

    void Complete(size_t index, FileOutcome outcome) {
        std::lock_guard lock(mutex_);
        outcomes_[index] = std::move(outcome);
        for (; handedOn_ < files_.size() && outcomes_[handedOn_]; ++handedOn_) {
            sink_(files_[handedOn_], *outcomes_[handedOn_]);
            outcomes_[handedOn_].reset();
        }
    }

  private:
    const std::vector<InputFile>& files_;
    const OutcomeSink& sink_;
    std::mutex mutex_;
    std::vector<std::optional<FileOutcome>> outcomes_;
    size_t next_ = 0;
    size_t handedOn_ = 0;
};

}  // namespace

unsigned ThreadsPerFile(unsigned jobs, size_t fileCount) {
    const size_t inFlight = std::clamp<size_t>(fileCount, 1, std::max(1u, jobs));
    return std::max(1u, unsigned(jobs / inFlight));
}

void RunBatch(const std::vector<InputFile>& files, const FileSettings& settings, unsigned jobs,
              const OutcomeSink& sink) {
    BatchQueue queue(files, sink);
    FileSettings fileSettings = settings;
    fileSettings.Shrink.Threads = ThreadsPerFile(jobs, files.size());
    const auto work = [&] {
        while (const std::optional<size_t> index = queue.Take()) {
            queue.Complete(*index, OptimizeFile(files[*index], fileSettings));
        }
    };
    const size_t workerCount = std::clamp<size_t>(files.size(), 1, std::max(1u, jobs));
    std::vector<std::jthread> workers;
    for (size_t i = 1; i < workerCount; ++i) workers.emplace_back(work);
    work();
}

}  // namespace tavlo
