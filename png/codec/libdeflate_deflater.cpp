#include "png/codec/libdeflate_deflater.h"

#include <libdeflate.h>

#include <algorithm>
#include <memory>
#include <new>

namespace tavlo {

namespace {

// libdeflate may refuse output that would fit only just: it wants a little
// room past the end to write ahead.
constexpr uint64_t kRoomToWriteAhead = 32;

}  // namespace

LibdeflateDeflater::LibdeflateDeflater(CompressedSink& sink, int level, uint64_t budget)
    : sink_(sink),
      budget_(budget),
      compressor_(libdeflate_alloc_compressor(std::clamp(level, 0, 12))) {}

LibdeflateDeflater::~LibdeflateDeflater() {
    Stop();
}

void LibdeflateDeflater::Stop() {
    libdeflate_free_compressor(compressor_);
    compressor_ = nullptr;
    input_ = {};
}

void LibdeflateDeflater::Feed(const uint8_t* bytes, uint32_t count) {
    if (!Started()) return;
    try {
        input_.insert(input_.end(), bytes, bytes + count);
    } catch (const std::bad_alloc&) {
        Stop();
    }
}

void LibdeflateDeflater::Finish() {
    if (!Started()) return;
    Compress(input_.data(), input_.size());
}

void LibdeflateDeflater::FeedWhole(const uint8_t* bytes, size_t count) {
    if (!input_.empty()) {
        Deflater::FeedWhole(bytes, count);
        return;
    }
    if (Started()) Compress(bytes, count);
}

void LibdeflateDeflater::Compress(const uint8_t* bytes, size_t count) {
    // Within the bound libdeflate always succeeds; below it, it may refuse
    // output that would only just fit, so it gets a little more than the
    // budget and the size is held to the budget afterwards.
    const size_t bound = libdeflate_zlib_compress_bound(compressor_, count);
    const uint64_t room =
        budget_ >= bound ? bound : std::min<uint64_t>(bound, budget_ + kRoomToWriteAhead);
    // Not cleared: only the pages libdeflate writes take memory, which for a
    // picture that compresses well is a small part of the bound.
    std::unique_ptr<uint8_t[]> output(new (std::nothrow) uint8_t[size_t(room)]);
    if (!output) {
        Stop();
        return;
    }
    const size_t size = libdeflate_zlib_compress(compressor_, bytes, count, output.get(), room);
    if (size == 0 || size > budget_) {
        overBudget_ = true;
        return;
    }
    sink_.Take(output.get(), size);
}

}  // namespace tavlo
