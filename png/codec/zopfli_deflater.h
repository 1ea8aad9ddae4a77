#pragma once

#include <cstdint>
#include <vector>

#include "png/codec/deflater.h"

namespace tavlo {

// Zopfli's deflate: far slower than zlib or libdeflate and a few per cent
// smaller. Like libdeflate it compresses a whole buffer, at Finish, into a
// zlib stream; iterations is its number of rounds (15 is its own default).
// Zopfli splits the data into blocks before its rounds, by its own cost
// estimate, a search that takes about a tenth of a second even on a few
// kilobytes, where one block is mostly as small or smaller.
class ZopfliDeflater : public Deflater {
  public:
    // Fewer than 1 iterations count as 1.
    ZopfliDeflater(CompressedSink& sink, int iterations, bool splitBlocks = true);

    // False when memory ran short for what it was fed; nothing is compressed then.
    bool Started() const override { return started_; }
    void Feed(const uint8_t* bytes, uint32_t count) override;
    void Finish() override;

  private:
    CompressedSink& sink_;
    int iterations_;
    bool splitBlocks_;
    std::vector<uint8_t> input_;
    bool started_ = true;
};

}  // namespace tavlo
