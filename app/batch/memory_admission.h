#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

namespace tavlo {

// What a picture's header says of its size: enough to tell how much memory
// its optimisation may take before reading any of its image data.
struct PictureSize {
    uint32_t Width = 0;
    uint32_t Height = 0;
    uint8_t BitDepth = 0;
    uint8_t ColourType = 0;
};

// The most memory one file's optimisation at an effort is expected to take:
// the picture held once, the largest format besides it, its filtered bytes
// (twice at effort 3), the file's own bytes, and some working room.
uint64_t EstimatedPeak(const PictureSize& size, int effort, uint64_t fileBytes);

// The same for the file at path, from its PNG header alone; a file that is
// no PNG (a GIF or BMP picture, or none) is judged by its length.
uint64_t EstimatedPeakOfFile(const std::string& path, int effort) noexcept;

// Whether a file expected to take need may start beside running files that
// take inUse together: while they fit within the limit; a file that needs
// more than the limit runs alone.
bool Admits(uint64_t inUse, size_t running, uint64_t need, uint64_t limit);

// Lets the files of a batch start in their order, each once Admits allows.
class MemoryAdmission {
  public:
    explicit MemoryAdmission(uint64_t limit) : limit_(limit) {}

    // Waits until the file of this index, the next in order, may start.
    void Enter(size_t index, uint64_t need);
    void Leave(uint64_t need);

  private:
    uint64_t limit_;
    std::mutex mutex_;
    std::condition_variable changed_;
    size_t next_ = 0;
    size_t running_ = 0;
    uint64_t inUse_ = 0;
};

}  // namespace tavlo
