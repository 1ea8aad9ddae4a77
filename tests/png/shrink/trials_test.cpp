// Trials: what a strategy's trial counts is what the same deflater writes.
#include "png/shrink/trials.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include "platform/memory_stream.h"
#include "png/codec/idat_writer.h"
#include "png/codec/libdeflate_deflater.h"
#include "shrink_test_support.h"

namespace tavlo {
namespace {

// For each strategy, deflating the filtered data at level 6 into IDAT chunks of up to 1 << 20
// bytes gives the size TrialSize must report.
TEST(Trials, EveryStrategyCountsWhatItWrites) {
    const RawPicture picture =
        testing::MakePicture(64, 48, 2, 8, [](uint32_t x, uint32_t y, uint32_t s) {
            return (x * x + y * 3 + s * 50 + (x * y) % 7) & 0xFF;
        });
    for (FilterStrategy strategy : StrategiesFor(picture.Format, 3)) {
        const std::vector<uint8_t> data = FilterPicture(picture, 0, strategy);
        MemoryStream stream;
        IdatWriter writer(&stream, 1 << 20);
        LibdeflateDeflater deflater(writer, 6);
        deflater.Feed(data.data(), uint32_t(data.size()));
        deflater.Finish();
        writer.Finish();
        EXPECT_EQ(TrialSize(data, 6), stream.Size()) << int(strategy);
        EXPECT_EQ(TrialSize(data, 6, stream.Size()), stream.Size()) << int(strategy);
        // The limit is inclusive: a limit equal to the size still yields the size, while one byte
        // less makes TrialSize give up with UINT64_MAX.
        EXPECT_EQ(TrialSize(data, 6, stream.Size() - 1), UINT64_MAX) << int(strategy);
    }
}

TEST(Trials, TheBestFilteringsComeFirstAndAreKeptAsAsked) {
    const RawPicture picture = testing::MakePicture(
        64, 48, 0, 8, [](uint32_t x, uint32_t y, uint32_t) { return (x * 3 + y * 5) & 0xFF; });
    const std::vector<FilterStrategy> all = StrategiesFor(picture.Format, 3);
    // Asks for the best 3 filterings of all strategies; they come back sorted by trial size,
    // smallest first.
    const std::vector<Filtering> best = BestFilterings(picture, 0, all, 6, 3, 2);
    ASSERT_EQ(best.size(), 3u);
    EXPECT_LE(best[0].TrialSize, best[1].TrialSize);
    EXPECT_LE(best[1].TrialSize, best[2].TrialSize);
    // The first kept filtering is no larger than any strategy measured on its own, so nothing
    // smaller was dropped.
    for (FilterStrategy strategy : all)
        EXPECT_LE(best[0].TrialSize, TrialSize(FilterPicture(picture, 0, strategy), 6));
}

// An icon's filtered rows: a few kilobytes of a few colours in an irregular
// pattern, with repeats at many distances.
std::vector<uint8_t> IconData() {
    const RawPicture picture =
        testing::MakePicture(32, 32, 6, 8, [](uint32_t x, uint32_t y, uint32_t s) {
            // Each pixel takes one of six colours from x and y, and each channel s shifts the
            // value, giving repeats at irregular distances.
            const uint32_t colour = ((x * 7 + y * 13) ^ (x * y)) % 6;
            return (colour * 41 + s * 67 + (colour * s) % 3 * 19) & 0xFF;
        });
    return FilterPicture(picture, 0, FilterStrategy::None);
}

std::vector<uint8_t> Inflated(const std::vector<uint8_t>& stream, size_t size) {
    // One spare byte: a stream inflating past size + 1 makes uncompress fail and return empty, and
    // one filling all size + 1 bytes comes back longer than data, so any length mismatch fails the
    // comparison.
    std::vector<uint8_t> out(size + 1);
    uLongf outSize = uLongf(out.size());
    if (uncompress(out.data(), &outSize, stream.data(), uLong(stream.size())) != Z_OK) return {};
    out.resize(outSize);
    return out;
}

// Effort 2 squeezes an icon's data with a quick run of Zopfli, which beats
// libdeflate's strongest level there; effort 1 stays with the fast deflaters.
TEST(Trials, EffortTwoSqueezesAnIconBelowLibdeflate) {
    const std::vector<uint8_t> data = IconData();
    const auto streamOf = [&](int effort, ZopfliUse zopfli) {
        // Only the one effort's bit is set in the EffortSet; the final 2 is passed unchanged to
        // every call.
        return FinalCompression(data, EffortSet().set(size_t(effort)), zopfli, 2);
    };
    const std::vector<uint8_t> quick = streamOf(2, ZopfliUse::Quick);
    const std::vector<uint8_t> fast = streamOf(2, ZopfliUse::None);
    EXPECT_LT(quick.size(), fast.size());
    // At effort 1 the Zopfli choice makes no difference: both settings give identical bytes.
    EXPECT_EQ(streamOf(1, ZopfliUse::Quick), streamOf(1, ZopfliUse::None));
    // Effort 3 with Zopfli as asked is no larger than the quick effort 2 stream.
    EXPECT_LE(streamOf(3, ZopfliUse::Asked).size(), quick.size());
    // Both Zopfli streams must inflate back to exactly the icon data.
    for (const std::vector<uint8_t>& stream : {quick, streamOf(3, ZopfliUse::Asked)})
        EXPECT_EQ(Inflated(stream, data.size()), data);
}

}  // namespace
}  // namespace tavlo
