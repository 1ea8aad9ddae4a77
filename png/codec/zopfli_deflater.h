#pragma once

#include <cstdint>
#include <vector>

#include "png/codec/deflater.h"

namespace tavlo {

// How Zopfli lays its stream out in deflate blocks.
enum class ZopfliBlocks : uint8_t {
    // One block: quick, and on a few kilobytes often as small.
    One,
    // Where Zopfli's own search ends blocks, which takes about a tenth of
    // a second and more, whatever the size.
    Split,
    // Where our quick search ends them (see DeflateInQuickBlocks): for data
    // of a few kilobytes, nearly as small as Zopfli's search, far sooner.
    QuickSplit,
};

// Zopfli's deflate: far slower than zlib or libdeflate and a few per cent
// smaller. Like libdeflate it compresses a whole buffer, at Finish, into a
// zlib stream; iterations is its number of rounds (15 is its own default).
class ZopfliDeflater : public Deflater {
  public:
    // Fewer than 1 iterations count as 1.
    ZopfliDeflater(CompressedSink& sink, int iterations, ZopfliBlocks blocks = ZopfliBlocks::Split);

    // False when memory ran short for what it was fed; nothing is compressed then.
    bool Started() const override { return started_; }
    void Feed(const uint8_t* bytes, uint32_t count) override;
    void Finish() override;

  private:
    void FinishInQuickBlocks();

    CompressedSink& sink_;
    int iterations_;
    ZopfliBlocks blocks_;
    std::vector<uint8_t> input_;
    bool started_ = true;
};

}  // namespace tavlo
