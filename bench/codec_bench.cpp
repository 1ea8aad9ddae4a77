// Speed of the pixel codec beside bare zlib on the same bytes: decoding
// against inflating the image data, and saving against deflating the
// filtered rows the saver produced, at the same level. The difference is
// the codec's own work (reading chunks, CRC, unfiltering and placing, or
// gathering, filtering, scoring and writing chunks).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "platform/memory_stream.h"
#include "png/codec/crc.h"
#include "png/png_image.h"

namespace tavlo {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kWidth = 1920;
constexpr uint32_t kHeight = 1080;
constexpr FilterSet kAllFilters =
    kFilterNone | kFilterSub | kFilterUp | kFilterAverage | kFilterPaeth;

void AppendChunk(Bytes& png, const char* name, const Bytes& data) {
    for (int shift = 24; shift >= 0; shift -= 8) png.push_back(uint8_t(data.size() >> shift));
    const auto* nameBytes = reinterpret_cast<const uint8_t*>(name);
    png.insert(png.end(), nameBytes, nameBytes + 4);
    png.insert(png.end(), data.begin(), data.end());
    const uint32_t crc = ChunkCrc(nameBytes, data.data(), data.size());
    for (int shift = 24; shift >= 0; shift -= 8) png.push_back(uint8_t(crc >> shift));
}

// Something like a photograph: smooth gradients and soft shapes with sensor
// noise on top, so that neither the filters nor zlib have an easy time.
Bytes PhotoRows(uint32_t channels) {
    std::mt19937 random(1);
    std::normal_distribution<float> noise(0.0f, 3.0f);
    Bytes rows;
    rows.reserve(size_t(kHeight) * (kWidth * channels + 1));
    for (uint32_t y = 0; y < kHeight; ++y) {
        rows.push_back(0);
        for (uint32_t x = 0; x < kWidth; ++x) {
            const float fx = float(x) / kWidth, fy = float(y) / kHeight;
            const float shape =
                60.0f * std::sin(fx * 9.0f + std::cos(fy * 7.0f)) * std::cos(fy * 5.0f);
            const float base[4] = {90 + 120 * fx + shape, 60 + 100 * fy - shape / 2,
                                   140 - 80 * fx * fy + shape / 3, 255 - 200 * fx * fx};
            for (uint32_t c = 0; c < channels; ++c) {
                const float v = base[c] + (c < 3 ? noise(random) : 0.0f);
                rows.push_back(uint8_t(std::lround(std::fmin(255.0f, std::fmax(0.0f, v)))));
            }
        }
    }
    return rows;
}

Bytes PngOf(uint32_t channels) {
    const Bytes rows = PhotoRows(channels);
    Bytes compressed(compressBound(uLong(rows.size())));
    uLongf size = uLongf(compressed.size());
    compress2(compressed.data(), &size, rows.data(), uLong(rows.size()), 1);
    compressed.resize(size);
    Bytes png(PngSignature, PngSignature + 8);
    Bytes header = {uint8_t(kWidth >> 24),
                    uint8_t(kWidth >> 16),
                    uint8_t(kWidth >> 8),
                    uint8_t(kWidth),
                    uint8_t(kHeight >> 24),
                    uint8_t(kHeight >> 16),
                    uint8_t(kHeight >> 8),
                    uint8_t(kHeight),
                    8,
                    uint8_t(channels == 4 ? 6 : 2),
                    0,
                    0,
                    0};
    AppendChunk(png, "IHDR", header);
    AppendChunk(png, "IDAT", compressed);
    AppendChunk(png, "IEND", {});
    return png;
}

// The test pictures as the program holds them, made once.
PngImage& Picture(uint32_t channels) {
    static std::map<uint32_t, std::unique_ptr<PngImage>> pictures;
    auto& picture = pictures[channels];
    if (!picture) {
        picture = std::make_unique<PngImage>();
        const Bytes png = PngOf(channels);
        MemoryReadStream stream(png);
        picture->LoadFromStream(stream);
    }
    return *picture;
}

Bytes Saved(uint32_t channels, int level, FilterSet filters) {
    PngImage& image = Picture(channels);
    image.CompressionLevel = uint8_t(level);
    image.Filters = filters;
    MemoryStream stream;
    image.SaveToStream(stream);
    return stream.Bytes();
}

// The joined data of the "IDAT" chunks of a file.
Bytes ImageData(const Bytes& png) {
    Bytes data;
    for (size_t at = 8; at + 12 <= png.size();) {
        const uint32_t length = uint32_t(png[at]) << 24 | uint32_t(png[at + 1]) << 16 |
                                uint32_t(png[at + 2]) << 8 | png[at + 3];
        if (std::memcmp(&png[at + 4], "IDAT", 4) == 0) {
            data.insert(data.end(), png.begin() + long(at + 8),
                        png.begin() + long(at + 8 + length));
        }
        at += 12 + length;
    }
    return data;
}

Bytes Inflated(const Bytes& compressed, size_t size) {
    Bytes out(size);
    uLongf outSize = uLongf(size);
    uncompress(out.data(), &outSize, compressed.data(), uLong(compressed.size()));
    return out;
}

size_t FilteredSize(uint32_t channels) {
    return size_t(kHeight) * (kWidth * channels + 1);
}

void SetRate(benchmark::State& state, uint32_t channels) {
    state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * channels);
}

// Arguments: channels (3 truecolour, 4 with alpha).
void BM_LoadFromStream(benchmark::State& state) {
    const auto channels = uint32_t(state.range(0));
    const Bytes png = Saved(channels, 6, kAllFilters);
    PngImage image;
    for (auto _ : state) {
        MemoryReadStream stream(png);
        image.LoadFromStream(stream);
        benchmark::DoNotOptimize(image.ErrorCode);
    }
    SetRate(state, channels);
}

// zlib alone the way the decoder drives it: slices of 65535 compressed bytes
// in, one row at a time out (the filtered picture never exists whole, so
// zlib keeps its own window).
void BM_BareInflateRows(benchmark::State& state) {
    const auto channels = uint32_t(state.range(0));
    const Bytes compressed = ImageData(Saved(channels, 6, kAllFilters));
    Bytes row(kWidth * channels + 1);
    for (auto _ : state) {
        z_stream z{};
        inflateInit(&z);
        size_t at = 0;
        for (uint32_t y = 0; y < kHeight; ++y) {
            z.next_out = row.data();
            z.avail_out = uInt(row.size());
            while (z.avail_out > 0) {
                if (z.avail_in == 0) {
                    const size_t slice = std::min<size_t>(65535, compressed.size() - at);
                    z.next_in = const_cast<uint8_t*>(compressed.data() + at);
                    z.avail_in = uInt(slice);
                    at += slice;
                }
                if (inflate(&z, Z_NO_FLUSH) != Z_OK) break;
            }
            benchmark::DoNotOptimize(row.data());
        }
        inflateEnd(&z);
    }
    SetRate(state, channels);
}

// zlib alone into one buffer for the whole filtered picture: its best case.
void BM_BareInflateWhole(benchmark::State& state) {
    const auto channels = uint32_t(state.range(0));
    const Bytes compressed = ImageData(Saved(channels, 6, kAllFilters));
    Bytes out(FilteredSize(channels));
    for (auto _ : state) {
        uLongf size = uLongf(out.size());
        uncompress(out.data(), &size, compressed.data(), uLong(compressed.size()));
        benchmark::DoNotOptimize(out.data());
    }
    SetRate(state, channels);
}

// Arguments: channels, level, filter set.
void BM_SaveToStream(benchmark::State& state) {
    const auto channels = uint32_t(state.range(0));
    PngImage& image = Picture(channels);
    image.CompressionLevel = uint8_t(state.range(1));
    image.Filters = FilterSet(state.range(2));
    for (auto _ : state) {
        CountingStream stream;
        image.SaveToStream(stream);
        benchmark::DoNotOptimize(stream.Size());
    }
    SetRate(state, channels);
}

void BM_BareDeflate(benchmark::State& state) {
    const auto channels = uint32_t(state.range(0));
    const int level = int(state.range(1));
    const Bytes filtered = Inflated(ImageData(Saved(channels, level, FilterSet(state.range(2)))),
                                    FilteredSize(channels));
    Bytes out(65535);
    for (auto _ : state) {
        z_stream z{};
        deflateInit(&z, level);
        z.next_in = const_cast<uint8_t*>(filtered.data());
        z.avail_in = uInt(filtered.size());
        do {
            z.next_out = out.data();
            z.avail_out = uInt(out.size());
        } while (deflate(&z, Z_FINISH) == Z_OK);
        deflateEnd(&z);
        benchmark::DoNotOptimize(out.data());
    }
    SetRate(state, channels);
}

BENCHMARK(BM_LoadFromStream)->ArgName("channels")->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareInflateRows)->ArgName("channels")->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareInflateWhole)->ArgName("channels")->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);

void SaveArguments(benchmark::internal::Benchmark* b) {
    b->ArgNames({"channels", "level", "filters"});
    for (int64_t channels : {3, 4}) {
        for (int64_t level : {1, 9}) {
            for (int64_t filters : {int64_t(kFilterSub), int64_t(kAllFilters)}) {
                b->Args({channels, level, filters});
            }
        }
    }
    b->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_SaveToStream)->Apply(SaveArguments);
BENCHMARK(BM_BareDeflate)->Apply(SaveArguments);

}  // namespace
}  // namespace tavlo

BENCHMARK_MAIN();
