#include "app/batch/batch_run.h"

#include <algorithm>
#include <mutex>
#include <optional>

#include "app/batch/memory_admission.h"
#include "platform/memory_limits.h"
#include "platform/parallel.h"

namespace tavlo {

namespace {

// The outcomes still to hand on in order.
class BatchQueue {
  public:
    BatchQueue(const std::vector<InputFile>& files, const OutcomeSink& sink)
        : files_(files), sink_(sink), outcomes_(files.size()) {}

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
    // Files start in their order while their expected peaks fit in memory
    // together: two huge pictures at once would take more than one does.
    MemoryAdmission admission(MemoryForWork());
    ForEachInParallel(files.size(), jobs, [&](size_t index) {
        const uint64_t need = EstimatedPeakOfFile(files[index].Path, settings.Shrink.Effort);
        admission.Enter(index, need);
        FileOutcome outcome = OptimizeFile(files[index], fileSettings);
        admission.Leave(need);
        queue.Complete(index, std::move(outcome));
    });
}

}  // namespace tavlo
