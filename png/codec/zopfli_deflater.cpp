#include "png/codec/zopfli_deflater.h"

#include <zopfli/zopfli.h>

#include <algorithm>
#include <cstdlib>
#include <new>

namespace tavlo {

ZopfliDeflater::ZopfliDeflater(CompressedSink& sink, int iterations, bool splitBlocks)
    : sink_(sink), iterations_(std::max(iterations, 1)), splitBlocks_(splitBlocks) {}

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
    ZopfliOptions options;
    ZopfliInitOptions(&options);
    options.numiterations = iterations_;
    options.blocksplitting = splitBlocks_ ? 1 : 0;
    unsigned char* output = nullptr;
    size_t size = 0;
    ZopfliCompress(&options, ZOPFLI_FORMAT_ZLIB, input_.data(), input_.size(), &output, &size);
    sink_.Take(output, size);
    std::free(output);
}

}  // namespace tavlo
