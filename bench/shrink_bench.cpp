// Speed of the building blocks of the smallest-file search on a picture of
// about two megapixels: each filter strategy over the whole picture, and
// each deflater over the filtered rows.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "png/codec/deflater.h"
#include "png/codec/idat_writer.h"
#include "png/codec/libdeflate_deflater.h"
#include "png/codec/zopfli_deflater.h"
#include "png/shrink/filter_strategies.h"

namespace tavlo {
namespace {

constexpr uint32_t kWidth = 1600;
constexpr uint32_t kHeight = 1200;

// A gradient under sensor-like noise, in RGB: no filter wins every row.
const RawPicture& NoisyGradient() {
    static const RawPicture picture = [] {
        RawPicture p;
        p.Format = {kWidth, kHeight, 8, 2, 0, {}, {}};
        p.Rows.resize(size_t(kWidth) * kHeight * 3);
        std::mt19937 random(2);
        std::normal_distribution<float> noise(0.0f, 3.0f);
        for (uint32_t y = 0; y < kHeight; ++y) {
            for (uint32_t x = 0; x < kWidth; ++x) {
                const float base[3] = {40.0f + 150.0f * x / kWidth, 200.0f - 120.0f * y / kHeight,
                                       90.0f + 60.0f * std::sin(float(x + y) / 200)};
                for (uint32_t c = 0; c < 3; ++c) {
                    const float v = base[c] + noise(random);
                    p.Row(y)[3 * x + c] = uint8_t(std::lround(std::fmin(255, std::fmax(0, v))));
                }
            }
        }
        return p;
    }();
    return picture;
}

const std::vector<uint8_t>& FilteredRows() {
    static const std::vector<uint8_t> rows =
        FilterPicture(NoisyGradient(), 0, FilterStrategy::MinSum);
    return rows;
}

// Argument: the strategy, in the order FilterStrategy lists them.
void BM_FilterPicture(benchmark::State& state) {
    const auto strategy = FilterStrategy(state.range(0));
    const RawPicture& picture = NoisyGradient();
    for (auto _ : state) benchmark::DoNotOptimize(FilterPicture(picture, 0, strategy).data());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(picture.Rows.size()));
}

// Argument: 0 zlib level 9, 1 libdeflate level 12, 2 Zopfli with one iteration.
void BM_Deflate(benchmark::State& state) {
    const std::vector<uint8_t>& rows = FilteredRows();
    for (auto _ : state) {
        IdatWriter counter(nullptr, 65535);
        std::unique_ptr<Deflater> deflater;
        switch (state.range(0)) {
            case 0: deflater = std::make_unique<ZlibDeflater>(counter, 9); break;
            case 1: deflater = std::make_unique<LibdeflateDeflater>(counter, 12); break;
            default: deflater = std::make_unique<ZopfliDeflater>(counter, 1); break;
        }
        deflater->Feed(rows.data(), uint32_t(rows.size()));
        deflater->Finish();
        benchmark::DoNotOptimize(counter.Size());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(rows.size()));
}

BENCHMARK(BM_FilterPicture)
    ->ArgName("strategy")
    ->DenseRange(int(FilterStrategy::None), int(FilterStrategy::BruteAfterRows))
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Deflate)->ArgName("deflater")->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Deflate)->ArgName("deflater")->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavlo

BENCHMARK_MAIN();
