#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "png/codec/deflater.h"

struct libdeflate_compressor;

namespace tavlo {

// libdeflate's deflate, levels 0 (stored) to 12 (its slowest and smallest). It
// compresses a whole buffer at once, so it keeps what it is fed and
// compresses at Finish. With a budget it gives up as soon as the zlib stream
// would take more than budget bytes: a trial that cannot win stops early,
// hands nothing to the sink and says OverBudget.
class LibdeflateDeflater : public Deflater {
  public:
    LibdeflateDeflater(CompressedSink& sink, int level,
                       uint64_t budget = std::numeric_limits<uint64_t>::max());
    ~LibdeflateDeflater() override;
    LibdeflateDeflater(const LibdeflateDeflater&) = delete;
    LibdeflateDeflater& operator=(const LibdeflateDeflater&) = delete;

    // False when memory or libdeflate refused to start, or memory ran short
    // for what it was fed; nothing is compressed then.
    bool Started() const override { return compressor_ != nullptr; }
    void Feed(const uint8_t* bytes, uint32_t count) override;
    void Finish() override;
    // Compresses the bytes where they are, when nothing was fed before.
    void FeedWhole(const uint8_t* bytes, size_t count) override;
    bool OverBudget() const { return overBudget_; }

  private:
    // Gives up on memory: frees the compressor and what was fed.
    void Stop();
    void Compress(const uint8_t* bytes, size_t count);

    CompressedSink& sink_;
    uint64_t budget_;
    libdeflate_compressor* compressor_ = nullptr;
    std::vector<uint8_t> input_;
    bool overBudget_ = false;
};

}  // namespace tavlo
