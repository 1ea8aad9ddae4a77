#include "png/codec/libdeflate_deflater.h"

#include <libdeflate.h>

#include <algorithm>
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
    // Within the bound libdeflate always succeeds; below it, it may refuse
    // output that would only just fit, so it gets a little more than the
    // budget and the size is held to the budget afterwards.
    const size_t bound = libdeflate_zlib_compress_bound(compressor_, input_.size());
    const uint64_t room =
        budget_ >= bound ? bound : std::min<uint64_t>(bound, budget_ + kRoomToWriteAhead);
    std::vector<uint8_t> output;
    try {
        output.resize(size_t(room));
    } catch (const std::bad_alloc&) {
        Stop();
        return;
    }
    const size_t size = libdeflate_zlib_compress(compressor_, input_.data(), input_.size(),
                                                 output.data(), output.size());
    if (size == 0 || size > budget_) {
        overBudget_ = true;
        return;
    }
    sink_.Take(output.data(), size);
}

}  // namespace tavlo
