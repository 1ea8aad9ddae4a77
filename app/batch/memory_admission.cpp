#include "app/batch/memory_admission.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/big_endian.h"

namespace tavlo {

namespace {

constexpr uint64_t kMiB = 1024 * 1024;
// What a file takes besides its pictures: the program, buffers, deflaters.
constexpr uint64_t kWorkingRoom = 64 * kMiB;
constexpr uint8_t kPalette = 3;

uint32_t SamplesOf(uint8_t colourType) {
    switch (colourType) {
        case 2: return 3;
        case 4: return 2;
        case 6: return 4;
        default: return 1;
    }
}

std::optional<PictureSize> PngSizeOf(const std::string& path) {
    std::array<uint8_t, 29> head{};
    std::ifstream in(path, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(head.data()), head.size())) return std::nullopt;
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (std::memcmp(head.data(), kSignature, 8) != 0 || std::memcmp(head.data() + 12, "IHDR", 4))
        return std::nullopt;
    return PictureSize{ReadBigEndian32(head.data() + 16), ReadBigEndian32(head.data() + 20),
                       head[24], head[25]};
}

}  // namespace

uint64_t EstimatedPeak(const PictureSize& size, int effort, uint64_t fileBytes) {
    const uint64_t pixels = uint64_t(size.Width) * size.Height;
    const uint64_t bits = uint64_t(size.BitDepth) * SamplesOf(size.ColourType);
    const uint64_t picture = (size.Width * bits + 7) / 8 * size.Height;
    // A palette's colours may need a format of their own: red, green, blue
    // and alpha at 8 bits.
    const uint64_t largest = std::max(picture, size.ColourType == kPalette ? 4 * pixels : 0);
    const uint64_t filterings = effort >= 3 ? 2 : 1;
    return picture + filterings * (largest + size.Height) + fileBytes + kWorkingRoom;
}

uint64_t EstimatedPeakOfFile(const std::string& path, int effort) {
    std::error_code error;
    const uint64_t fileBytes = std::filesystem::file_size(path, error);
    if (error) return kWorkingRoom;
    if (const std::optional<PictureSize> size = PngSizeOf(path))
        return EstimatedPeak(*size, effort, fileBytes);
    // A GIF or BMP picture of 8-bit indexes or colours: four bytes a pixel held.
    return 8 * fileBytes + kWorkingRoom;
}

bool Admits(uint64_t inUse, size_t running, uint64_t need, uint64_t limit) {
    return running == 0 || (inUse <= limit && need <= limit - inUse);
}

size_t FilesAtOnce(const std::vector<uint64_t>& needs, uint64_t limit, unsigned jobs) {
    uint64_t inUse = 0;
    size_t running = 0;
    for (uint64_t need : needs) {
        if (running == jobs || !Admits(inUse, running, need, limit)) break;
        inUse += need;
        ++running;
    }
    return running;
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
