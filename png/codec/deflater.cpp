#include "png/codec/deflater.h"

#include <algorithm>
#include <new>

namespace tavlo {

namespace {

constexpr size_t kOutputSize = 65536;
constexpr uint8_t kWrappingStandIn[4] = {};

}  // namespace

ZlibDeflater::ZlibDeflater(CompressedSink& sink, int level)
    : ZlibDeflater(sink, ZlibSettings{level, 8, Z_DEFAULT_STRATEGY}) {}

ZlibDeflater::ZlibDeflater(CompressedSink& sink, const ZlibSettings& settings)
    : sink_(sink), countsOnly_(sink.CountsOnly()) {
    try {
        buffer_.resize(kOutputSize);
    } catch (const std::bad_alloc&) {
        return;
    }
    zlib_.next_out = buffer_.data();
    zlib_.avail_out = uInt(buffer_.size());
    const int windowBits = countsOnly_ ? -MAX_WBITS : MAX_WBITS;
    started_ =
        deflateInit2(&zlib_, std::clamp(settings.Level, 0, 9), Z_DEFLATED, windowBits,
                     std::clamp(settings.MemoryLevel, 1, MAX_MEM_LEVEL),
                     std::clamp(settings.Strategy, int(Z_DEFAULT_STRATEGY), int(Z_FIXED))) == Z_OK;
    if (started_ && countsOnly_) sink_.Take(kWrappingStandIn, 2);
}

ZlibDeflater::~ZlibDeflater() {
    if (started_) deflateEnd(&zlib_);
}

void ZlibDeflater::HandOver() {
    sink_.Take(buffer_.data(), buffer_.size() - zlib_.avail_out);
    zlib_.next_out = buffer_.data();
    zlib_.avail_out = uInt(buffer_.size());
}

void ZlibDeflater::Feed(const uint8_t* bytes, uint32_t count) {
    if (!started_) return;
    zlib_.next_in = const_cast<uint8_t*>(bytes);  // zlib never writes through it
    zlib_.avail_in = count;
    while (zlib_.avail_in > 0) {
        if (deflate(&zlib_, Z_NO_FLUSH) == Z_STREAM_ERROR) return;
        if (zlib_.avail_out == 0) HandOver();
    }
}

void ZlibDeflater::Finish() {
    if (!started_) return;
    zlib_.next_in = nullptr;
    zlib_.avail_in = 0;
    while (deflate(&zlib_, Z_FINISH) == Z_OK) HandOver();
    HandOver();
    if (countsOnly_) sink_.Take(kWrappingStandIn, 4);
}

}  // namespace tavlo
