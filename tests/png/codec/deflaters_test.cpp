// The deflaters behind the image data: what a counting sink is told matches
// what a stream gets, every stream inflates back to its input, and the
// settings, levels and budgets do what they promise.
#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>
#include <memory>
#include <random>
#include <string>

#include "codec_test_support.h"
#include "png/codec/deflater.h"
#include "png/codec/idat_writer.h"
#include "png/codec/libdeflate_deflater.h"
#include "png/codec/zopfli_deflater.h"

namespace tavlo {
namespace {

using testing::Bytes;
using MakeDeflater = std::function<std::unique_ptr<Deflater>(CompressedSink&)>;

// Keeps every byte it takes.
class KeepingSink : public CompressedSink {
  public:
    void Take(const uint8_t* bytes, size_t count) override {
        Kept.insert(Kept.end(), bytes, bytes + count);
    }
    Bytes Kept;
};

// Filtered-looking rows: long runs of small differences with some noise,
// and enough of them that stored blocks fill zlib's output buffer.
Bytes Sample(size_t size) {
    std::mt19937 random(3);
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(i % 97 < 60 ? i / 300 : random() % 7);
    return bytes;
}

// Feeds in uneven pieces, as rows of different passes come, or all at once.
void Feed(Deflater& deflater, const Bytes& input, bool inPieces = true) {
    for (size_t at = 0; at < input.size();) {
        const size_t piece =
            inPieces ? std::min<size_t>(input.size() - at, 1 + at % 5000) : input.size();
        deflater.Feed(input.data() + at, uint32_t(piece));
        at += piece;
    }
    deflater.Finish();
}

Bytes Compressed(const MakeDeflater& make, const Bytes& input, bool inPieces = true) {
    KeepingSink sink;
    Feed(*make(sink), input, inPieces);
    return sink.Kept;
}

Bytes Inflated(const Bytes& stream, size_t size) {
    Bytes out(size + 1);
    uLongf outSize = uLongf(out.size());
    if (uncompress(out.data(), &outSize, stream.data(), uLong(stream.size())) != Z_OK) return {};
    out.resize(outSize);
    return out;
}

struct DeflaterCase {
    std::string name;
    MakeDeflater make;
};

template <typename T, typename... Args>
MakeDeflater Make(Args... args) {
    return [=](CompressedSink& sink) { return std::make_unique<T>(sink, args...); };
}

std::vector<DeflaterCase> AllDeflaters() {
    std::vector<DeflaterCase> cases = {
        {"zlib level 0", Make<ZlibDeflater>(0)},
        {"zlib level 9", Make<ZlibDeflater>(9)},
        {"zlib memory level 1", Make<ZlibDeflater>(ZlibSettings{6, 1, Z_DEFAULT_STRATEGY})},
        {"zlib settings out of range", Make<ZlibDeflater>(ZlibSettings{42, 0, 99})},
        {"libdeflate level 0", Make<LibdeflateDeflater>(0)},
        {"libdeflate level 1", Make<LibdeflateDeflater>(1)},
        {"libdeflate level 12", Make<LibdeflateDeflater>(12)},
        {"zopfli 1 iteration", Make<ZopfliDeflater>(1)},
        {"zopfli no iterations", Make<ZopfliDeflater>(0)},
        {"zopfli one block", Make<ZopfliDeflater>(2, ZopfliBlocks::One)},
        {"zopfli quick blocks", Make<ZopfliDeflater>(2, ZopfliBlocks::QuickSplit)},
    };
    for (int strategy : {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED}) {
        cases.push_back({"zlib strategy " + std::to_string(strategy),
                         Make<ZlibDeflater>(ZlibSettings{9, 9, strategy})});
    }
    return cases;
}

TEST(DeflaterTest, CountedSizeIsWrittenSizeAndTheStreamInflatesBack) {
    for (const Bytes& input : {Sample(90000), Sample(1), Bytes{}}) {
        for (const DeflaterCase& c : AllDeflaters()) {
            SCOPED_TRACE(c.name + ", " + std::to_string(input.size()) + " bytes");
            IdatWriter counter(nullptr, 8192);
            Feed(*c.make(counter), input);

            MemoryStream stream;
            IdatWriter writer(&stream, 8192);
            Feed(*c.make(writer), input);
            writer.Finish();

            EXPECT_EQ(counter.Size(), stream.Bytes().size());
            EXPECT_EQ(writer.Size(), stream.Bytes().size());
            Bytes file(PngSignature, PngSignature + 8);
            file.insert(file.end(), stream.Bytes().begin(), stream.Bytes().end());
            const Bytes zlibStream = testing::JoinedChunkData(file, "IDAT");
            EXPECT_EQ(Inflated(zlibStream, input.size()), input);
        }
    }
}

// Saves made before settings existed must not change by a byte.
TEST(DeflaterTest, LevelAloneIsZlibWithItsDefaults) {
    const Bytes input = Sample(100000);
    for (int level : {-3, 0, 1, 6, 9, 12}) {
        z_stream zlib{};
        ASSERT_EQ(deflateInit2(&zlib, std::clamp(level, 0, 9), Z_DEFLATED, MAX_WBITS, 8,
                               Z_DEFAULT_STRATEGY),
                  Z_OK);
        // Streamed as a writer streams, input first, then the end, and taken
        // out 64 KiB at a time: that decides where level 0 cuts its blocks.
        Bytes want, slice(65536);
        zlib.next_in = const_cast<uint8_t*>(input.data());
        zlib.avail_in = uInt(input.size());
        int status = Z_OK;
        for (int flush = Z_NO_FLUSH; status == Z_OK || flush == Z_NO_FLUSH;) {
            if (zlib.avail_in == 0) flush = Z_FINISH;
            zlib.next_out = slice.data();
            zlib.avail_out = uInt(slice.size());
            status = deflate(&zlib, flush);
            want.insert(want.end(), slice.data(), zlib.next_out);
        }
        ASSERT_EQ(status, Z_STREAM_END);
        deflateEnd(&zlib);
        EXPECT_EQ(Compressed(Make<ZlibDeflater>(level), input, false), want) << "level " << level;
    }
}

TEST(DeflaterTest, SettingsOutsideTheRangesTakeTheNearestEnd) {
    const Bytes input = Sample(30000);
    struct Case {
        ZlibSettings given, same;
    };
    const Case cases[] = {
        {{42, 0, 99}, {9, 1, Z_FIXED}},
        {{-1, 10, -5}, {0, 9, Z_DEFAULT_STRATEGY}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Compressed(Make<ZlibDeflater>(c.given), input),
                  Compressed(Make<ZlibDeflater>(c.same), input))
            << c.given.Level << " " << c.given.MemoryLevel << " " << c.given.Strategy;
    }
    EXPECT_EQ(Compressed(Make<LibdeflateDeflater>(99), input),
              Compressed(Make<LibdeflateDeflater>(12), input));
    EXPECT_EQ(Compressed(Make<LibdeflateDeflater>(-4), input),
              Compressed(Make<LibdeflateDeflater>(0), input));
}

// A budget the stream only just fits is enough, at any level and size.
TEST(DeflaterTest, LibdeflateStopsAtItsBudget) {
    for (const Bytes& input : {Sample(50000), Sample(700)}) {
        for (int level : {1, 6, 12}) {
            const Bytes whole = Compressed(Make<LibdeflateDeflater>(level), input);
            ASSERT_FALSE(whole.empty());
            const struct {
                uint64_t budget;
                bool over;
            } cases[] = {{0, true},
                         {whole.size() / 2, true},
                         {whole.size() - 1, true},
                         {whole.size(), false},
                         {whole.size() + 100, false}};
            for (const auto& c : cases) {
                SCOPED_TRACE("level " + std::to_string(level) + ", " +
                             std::to_string(input.size()) + " bytes, budget " +
                             std::to_string(c.budget));
                KeepingSink sink;
                LibdeflateDeflater deflater(sink, level, c.budget);
                ASSERT_TRUE(deflater.Started());
                Feed(deflater, input);
                EXPECT_EQ(deflater.OverBudget(), c.over);
                EXPECT_EQ(sink.Kept, c.over ? Bytes{} : whole);
            }
        }
    }
}

// A whole buffer fed at once, where it is, makes the stream of Feed and
// Finish, also after bytes fed before it and for a budget it runs over.
TEST(DeflaterTest, FeedingTheWholeBufferWritesWhatFeedingWrites) {
    const Bytes input = Sample(70000);
    for (const DeflaterCase& c : AllDeflaters()) {
        SCOPED_TRACE(c.name);
        KeepingSink whole;
        c.make(whole)->FeedWhole(input.data(), input.size());
        EXPECT_EQ(whole.Kept, Compressed(c.make, input, false));
        KeepingSink fed, fedWhole;
        const std::unique_ptr<Deflater> first = c.make(fed), second = c.make(fedWhole);
        first->Feed(input.data(), 1000);
        first->Feed(input.data() + 1000, uint32_t(input.size() - 1000));
        first->Finish();
        second->Feed(input.data(), 1000);
        second->FeedWhole(input.data() + 1000, input.size() - 1000);
        EXPECT_EQ(fedWhole.Kept, fed.Kept);
    }
    KeepingSink over;
    LibdeflateDeflater budgeted(over, 6, 100);
    budgeted.FeedWhole(input.data(), input.size());
    EXPECT_TRUE(budgeted.OverBudget());
    EXPECT_TRUE(over.Kept.empty());
}

// Two halves that share no byte values: one block's code must cover both
// alphabets, two blocks each code their own. The quick search finds the
// change, and its stream inflates back.
TEST(DeflaterTest, QuickBlocksEndWhereTheDataChanges) {
    std::mt19937 random(5);
    Bytes input(6000);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = uint8_t(i < 3000 ? random() % 4 : 128 + random() % 64);
    const auto zopfli = [](ZopfliBlocks blocks) { return Make<ZopfliDeflater>(5, blocks); };
    const Bytes quick = Compressed(zopfli(ZopfliBlocks::QuickSplit), input);
    EXPECT_LT(quick.size(), Compressed(zopfli(ZopfliBlocks::One), input).size());
    EXPECT_EQ(Inflated(quick, input.size()), input);
}

}  // namespace
}  // namespace tavlo
