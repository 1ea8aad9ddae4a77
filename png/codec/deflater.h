#pragma once

#include <zlib.h>

#include <cstdint>
#include <vector>

namespace tavlo {

// Where compressed image data goes: the "IDAT" writer of a save, or a
// counter that only wants to know how large the file would be.
class CompressedSink {
  public:
    virtual ~CompressedSink() = default;
    virtual void Take(const uint8_t* bytes, size_t count) = 0;
    // A sink that only counts needs the right number of bytes, not the right
    // bytes: a deflater may then leave out work that changes no size.
    virtual bool CountsOnly() const { return false; }
};

// Compresses the filtered rows of a picture into a sink.
class Deflater {
  public:
    virtual ~Deflater() = default;
    virtual void Feed(const uint8_t* bytes, uint32_t count) = 0;
    // Ends the compressed stream; the sink has every byte afterwards.
    virtual void Finish() = 0;
    // Feeds every byte there is and finishes. A deflater that compresses a
    // whole buffer at once takes them where they are, with no copy: a
    // huge picture's filtered rows would be held twice otherwise.
    virtual void FeedWhole(const uint8_t* bytes, size_t count) {
        Feed(bytes, uint32_t(count));
        Finish();
    }
    // False when memory or the library refused, at the start or while being
    // fed: then the sink has not been given a whole stream.
    virtual bool Started() const = 0;
};

// How zlib deflates: its level (0 to 9), memory level (1 to 9) and
// strategy (Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED).
struct ZlibSettings {
    int Level = 9;
    int MemoryLevel = 8;
    int Strategy = Z_DEFAULT_STRATEGY;
};

// zlib's deflate with its defaults (32 KiB window, memory level 8, the
// default strategy) at a level limited to 0 to 9 so that zlib always takes
// it. For a sink that only counts, the Adler-32 sum, a seventh of the time
// on flat pictures, is left out: raw deflate makes the same compressed bytes,
// and the wrapping is counted as the 2 + 4 bytes it always is.
class ZlibDeflater : public Deflater {
  public:
    ZlibDeflater(CompressedSink& sink, int level);
    // Any other settings; values outside zlib's ranges are brought into them.
    ZlibDeflater(CompressedSink& sink, const ZlibSettings& settings);
    ~ZlibDeflater() override;
    ZlibDeflater(const ZlibDeflater&) = delete;
    ZlibDeflater& operator=(const ZlibDeflater&) = delete;

    // False when memory or zlib refused to start; nothing is compressed then.
    bool Started() const override { return started_; }
    void Feed(const uint8_t* bytes, uint32_t count) override;
    void Finish() override;

  private:
    void HandOver();

    CompressedSink& sink_;
    z_stream zlib_{};
    std::vector<uint8_t> buffer_;
    bool started_ = false;
    bool countsOnly_ = false;
};

}  // namespace tavlo
