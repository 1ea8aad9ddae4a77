#include "app/batch/memory_admission.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <optional>

#include "platform/big_endian.h"
#include "platform/file_stream.h"
#include "png/codec/chunk_walker.h"
#include "png/codec/pixel_format.h"

namespace tavlo {

namespace {

constexpr uint64_t kMiB = 1024 * 1024;
// What a file takes besides its pictures: the program, buffers, deflaters.
constexpr uint64_t kWorkingRoom = 64 * kMiB;
constexpr uint8_t kPalette = 3;

std::optional<PictureSize> PngSizeOf(const std::string& path) {
    const std::unique_ptr<FileStream> file = FileStream::OpenRead(path);
    if (!file) return std::nullopt;
    ChunkWalker walker(*file, Leniency::Forgiving, Limits{}, false);
    std::array<uint8_t, 13> header{};
    if (walker.ReadSignature() != NoError || walker.NextChunk() != NoError || !walker.Is("IHDR") ||
        walker.DataLeft() != header.size() || walker.ReadData(header.data()) != NoError) {
        return std::nullopt;
    }
    return PictureSize{ReadBigEndian32(header.data()), ReadBigEndian32(header.data() + 4),
                       header[8], header[9]};
}

uint64_t PeakOfFile(const std::string& path, int effort) {
    std::error_code error;
    const uint64_t fileBytes = std::filesystem::file_size(path, error);
    if (error) return kWorkingRoom;
    if (const std::optional<PictureSize> size = PngSizeOf(path))
        return EstimatedPeak(*size, effort, fileBytes);
    // A GIF or BMP picture of 8-bit indexes or colours: four bytes a pixel held.
    return 8 * fileBytes + kWorkingRoom;
}

}  // namespace

uint64_t EstimatedPeak(const PictureSize& size, int effort, uint64_t fileBytes) {
    const uint64_t pixels = uint64_t(size.Width) * size.Height;
    const uint64_t picture =
        PixelFormat{size.ColourType, size.BitDepth}.RowBytes(size.Width) * size.Height;
    // A palette's colours may need a format of their own: red, green, blue
    // and alpha at 8 bits.
    const uint64_t largest = std::max(picture, size.ColourType == kPalette ? 4 * pixels : 0);
    const uint64_t filterings = effort >= 3 ? 2 : 1;
    return picture + filterings * (largest + size.Height) + fileBytes + kWorkingRoom;
}

uint64_t EstimatedPeakOfFile(const std::string& path, int effort) noexcept {
    try {
        return PeakOfFile(path, effort);
    } catch (...) {
        // A file whose header cannot even be read takes little.
        return kWorkingRoom;
    }
}

bool Admits(uint64_t inUse, size_t running, uint64_t need, uint64_t limit) {
    return running == 0 || (inUse <= limit && need <= limit - inUse);
}

void MemoryAdmission::Enter(size_t index, uint64_t need) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return next_ == index && Admits(inUse_, running_, need, limit_); });
    ++next_;
    ++running_;
    inUse_ += need;
    changed_.notify_all();
}

void MemoryAdmission::Leave(uint64_t need) {
    std::lock_guard lock(mutex_);
    --running_;
    inUse_ -= need;
    changed_.notify_all();
}

}  // namespace tavlo
