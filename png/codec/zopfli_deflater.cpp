#include "png/codec/zopfli_deflater.h"

#include <zlib.h>
#include <zopfli/zopfli.h>

#include <algorithm>
#include <cstdlib>
#include <new>

#include "png/codec/zopfli_quick_blocks.h"

namespace tavlo {

ZopfliDeflater::ZopfliDeflater(CompressedSink& sink, int iterations, ZopfliBlocks blocks)
    : sink_(sink), iterations_(std::max(iterations, 1)), blocks_(blocks) {}

void ZopfliDeflater::Feed(const uint8_t* bytes, uint32_t count) {
    if (!started_) return;
    try {
        input_.insert(input_.end(), bytes, bytes + count);
    } catch (const std::bad_alloc&) {
        started_ = false;
        input_ = {};
    }
}

void ZopfliDeflater::Finish() {
    if (!started_) return;
    if (blocks_ == ZopfliBlocks::QuickSplit) {
        FinishInQuickBlocks();
        return;
    }
    ZopfliOptions options;
    ZopfliInitOptions(&options);
    options.numiterations = iterations_;
    options.blocksplitting = blocks_ == ZopfliBlocks::Split ? 1 : 0;
    unsigned char* output = nullptr;
    size_t size = 0;
    ZopfliCompress(&options, ZOPFLI_FORMAT_ZLIB, input_.data(), input_.size(), &output, &size);
    sink_.Take(output, size);
    std::free(output);
}

// The zlib wrapping Zopfli gives its own streams: the header of the
// strongest level and the Adler-32 of the data.
void ZopfliDeflater::FinishInQuickBlocks() {
    const std::vector<uint8_t> blocks =
        DeflateInQuickBlocks(input_.data(), input_.size(), iterations_);
    const uint32_t check = uint32_t(adler32_z(1, input_.data(), input_.size()));
    const uint8_t header[] = {0x78, 0xDA};
    const uint8_t trailer[] = {uint8_t(check >> 24), uint8_t(check >> 16), uint8_t(check >> 8),
                               uint8_t(check)};
    sink_.Take(header, sizeof header);
    sink_.Take(blocks.data(), blocks.size());
    sink_.Take(trailer, sizeof trailer);
}

}  // namespace tavlo
