// The filtered image data of the smallest-file search: every strategy makes
// data a reader turns back into the picture, and each picks the filters its
// measure calls best.
#include "png/shrink/filter_strategies.h"

#include <gtest/gtest.h>
#include <libdeflate.h>

#include <cmath>
#include <random>
#include <string>

#include "../png_file_builder.h"
#include "platform/memory_stream.h"
#include "png/codec/deflater.h"
#include "png/codec/idat_writer.h"
#include "png/codec/row_encoder.h"

namespace tavlo {
namespace {

using testing::Bytes;

constexpr FilterStrategy kFixed[] = {FilterStrategy::None, FilterStrategy::Sub, FilterStrategy::Up,
                                     FilterStrategy::Average, FilterStrategy::Paeth};
constexpr FilterStrategy kAll[] = {
    FilterStrategy::None,           FilterStrategy::Sub,     FilterStrategy::Up,
    FilterStrategy::Average,        FilterStrategy::Paeth,   FilterStrategy::MinSum,
    FilterStrategy::Entropy,        FilterStrategy::Bigrams, FilterStrategy::Brute,
    FilterStrategy::BruteAfterRows,
};

// Random samples, with the bits after the last pixel of a row 0 as a
// reader leaves them.
RawPicture NoisyPicture(uint32_t width, uint32_t height, uint8_t bitDepth, uint8_t colourType) {
    RawPicture picture;
    picture.Format = {width, height, bitDepth, colourType, 0, {}, {}};
    if (colourType == 3) picture.Format.Palette.assign(3 << bitDepth, 7);
    const uint64_t rowBytes = picture.RowBytes();
    const uint64_t usedBits = uint64_t(width) * BitsPerPixel(picture.Format);
    picture.Rows.resize(size_t(rowBytes * height));
    std::mt19937 random(width * 31 + height);
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* row = picture.Row(y);
        for (uint64_t i = 0; i < rowBytes; ++i) row[i] = uint8_t(random() % 5 + y * 3 + i);
        if (usedBits % 8) row[rowBytes - 1] &= uint8_t(0xFF << (8 - usedBits % 8));
    }
    return picture;
}

// Something like a photograph: soft gradients with a little noise.
RawPicture PhotoPicture(uint32_t width, uint32_t height) {
    RawPicture picture;
    picture.Format = {width, height, 8, 2, 0, {}, {}};
    picture.Rows.resize(size_t(width) * height * 3);
    std::mt19937 random(5);
    std::normal_distribution<float> noise(0.0f, 2.0f);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            for (uint32_t c = 0; c < 3; ++c) {
                const float v = 80 + 60 * std::sin(float(x + 2 * c) / 9) +
                                40 * std::cos(float(y) / 13) + noise(random);
                picture.Row(y)[3 * x + c] = uint8_t(std::lround(std::fmin(255, std::fmax(0, v))));
            }
        }
    }
    return picture;
}

// The picture a strict reader makes of the data in a file of the format.
std::optional<RawPicture> ReadBack(const RawFormat& format, uint8_t interlaceMethod,
                                   const Bytes& data) {
    testing::PngFileBuilder file;
    file.Ihdr(format.Width, format.Height, format.BitDepth, format.ColourType, interlaceMethod);
    if (!format.Palette.empty()) file.Chunk("PLTE", format.Palette);
    MemoryReadStream stream(file.Idat(data).Iend().Build());
    PngErrorCode error = NoError;
    return ReadRawPicture(stream, error);
}

// The filter type of every stored row.
Bytes FilterTypes(const RawFormat& f, uint8_t interlaceMethod, const Bytes& data) {
    Bytes types;
    size_t at = 0;
    for (int pass = 0; pass < PassCount(interlaceMethod); ++pass) {
        const Adam7Pass& p = PassOf(interlaceMethod, pass);
        const uint32_t width = PassWidth(p, f.Width);
        if (width == 0) continue;
        for (uint32_t k = 0; k < PassHeight(p, f.Height) && at < data.size(); ++k) {
            types.push_back(data[at]);
            at += PixelFormat{f.ColourType, f.BitDepth}.RowBytes(width) + 1;
        }
    }
    return types;
}

std::string Describe(const RawFormat& f, uint8_t interlaceMethod, FilterStrategy strategy) {
    return std::to_string(f.Width) + "x" + std::to_string(f.Height) + " depth " +
           std::to_string(f.BitDepth) + " colour " + std::to_string(f.ColourType) + " interlace " +
           std::to_string(interlaceMethod) + " strategy " + std::to_string(int(strategy));
}

TEST(FilterPictureTest, EveryStrategyReadsBackAsThePicture) {
    const RawPicture pictures[] = {
        NoisyPicture(13, 7, 1, 0),     // grey, 1 bit
        NoisyPicture(9, 5, 4, 3),      // palette, 4 bits
        NoisyPicture(17, 11, 8, 2),    // RGB
        NoisyPicture(6, 5, 16, 6),     // RGBA, 16 bits
        NoisyPicture(1, 9, 8, 2),      // one column: most passes are empty
        NoisyPicture(3, 2, 2, 0),      // passes without rows and without columns
        NoisyPicture(2000, 12, 8, 2),  // rows so long that fewer of them fit before the next
    };
    for (const RawPicture& picture : pictures) {
        for (uint8_t interlace : {0, 1}) {
            for (FilterStrategy strategy : kAll) {
                SCOPED_TRACE(Describe(picture.Format, interlace, strategy));
                const Bytes data = FilterPicture(picture, interlace, strategy);
                const std::optional<RawPicture> back = ReadBack(picture.Format, interlace, data);
                ASSERT_TRUE(back);
                EXPECT_EQ(back->Rows, picture.Rows);
                for (uint8_t type : FilterTypes(picture.Format, interlace, data)) {
                    if (strategy <= FilterStrategy::Paeth)
                        ASSERT_EQ(type, uint8_t(strategy));
                    else
                        ASSERT_LE(type, 4);
                }
            }
        }
    }
}

// Rows kept in a file's picture may carry bits after the last pixel; the
// image data never does.
TEST(FilterPictureTest, BitsAfterTheLastPixelComeOutZero) {
    RawPicture picture;
    picture.Format = {3, 2, 1, 0, 0, {}, {}};
    picture.Rows = {0b10111111, 0b01011111};
    for (uint8_t interlace : {0, 1}) {
        const Bytes data = FilterPicture(picture, interlace, FilterStrategy::None);
        ASSERT_FALSE(data.empty());
        // Every stored row is one byte after its filter type.
        for (size_t at = 1; at < data.size(); at += 2)
            EXPECT_EQ(data[at] & 0b00011111, 0) << "interlace " << int(interlace);
    }
}

// Handed to a deflater row by row, the rows compress as the kept ones do.
TEST(FilterPictureTest, RowsGoToADeflaterAsTheyAreFiltered) {
    const RawPicture picture = PhotoPicture(40, 30);
    const auto compressedSize = [](const auto& feed) {
        IdatWriter counter(nullptr, 65535);
        ZlibDeflater deflater(counter, 6);
        feed(deflater);
        deflater.Finish();
        return counter.Size();
    };
    for (FilterStrategy strategy : kAll) {
        for (uint8_t interlace : {0, 1}) {
            SCOPED_TRACE(Describe(picture.Format, interlace, strategy));
            const Bytes kept = FilterPicture(picture, interlace, strategy);
            const uint64_t want = compressedSize(
                [&](Deflater& deflater) { deflater.Feed(kept.data(), uint32_t(kept.size())); });
            const uint64_t have = compressedSize([&](Deflater& deflater) {
                DeflatedRows rows(deflater);
                EXPECT_TRUE(FilterPicture(picture, interlace, strategy, rows));
            });
            EXPECT_EQ(have, want);
        }
    }
}

TEST(FilterPictureTest, RowsShortOfTheFormatGiveNothing) {
    RawPicture picture = NoisyPicture(5, 4, 8, 2);
    picture.Rows.pop_back();
    for (FilterStrategy strategy : kAll) EXPECT_TRUE(FilterPicture(picture, 1, strategy).empty());
}

// One-row and two-row grey pictures whose best filter each measure knows.
// On a first row Up is None and Paeth is Sub, so ties show the lower type.
TEST(FilterPictureTest, EachMeasurePicksItsBestFilter) {
    const Bytes ramp = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
    const Bytes flat(10, 200);
    const Bytes alternating = {1, 2, 1, 2, 1, 2, 1, 2};
    Bytes noise(64), noisePlusOne(64);
    std::mt19937 random(9);
    for (size_t i = 0; i < noise.size(); ++i) {
        noise[i] = uint8_t(random());
        noisePlusOne[i] = uint8_t(noise[i] + 1);
    }
    struct Case {
        const char* what;
        FilterStrategy strategy;
        std::vector<Bytes> rows;
        Bytes want;
    };
    const Case cases[] = {
        {"ramp: Sub sums to 100, Paeth ties", FilterStrategy::MinSum, {ramp}, {1}},
        {"flat 200: None sums to 560, Sub to 56", FilterStrategy::MinSum, {flat}, {1}},
        {"1 2 1 2: Sub sums to 8, None to 12", FilterStrategy::MinSum, {alternating}, {1}},
        {"ramp: Sub is one value", FilterStrategy::Entropy, {ramp}, {1}},
        {"flat 200: None is one value, Up ties", FilterStrategy::Entropy, {flat}, {0}},
        {"ramp: Sub has one pair", FilterStrategy::Bigrams, {ramp}, {1}},
        {"flat 200: None has one pair, Sub two", FilterStrategy::Bigrams, {flat}, {0}},
        {"1 2 1 2: None has two pairs, Sub three", FilterStrategy::Bigrams, {alternating}, {0}},
        {"noise then noise + 1: Up is all ones",
         FilterStrategy::Brute,
         {noise, noisePlusOne},
         {0, 2}},
    };
    for (const Case& c : cases) {
        RawPicture picture;
        picture.Format = {uint32_t(c.rows[0].size()), uint32_t(c.rows.size()), 8, 0, 0, {}, {}};
        for (const Bytes& row : c.rows)
            picture.Rows.insert(picture.Rows.end(), row.begin(), row.end());
        const Bytes data = FilterPicture(picture, 0, c.strategy);
        Bytes types = FilterTypes(picture.Format, 0, data);
        if (c.strategy == FilterStrategy::Brute) types[0] = 0;  // noise compresses any way alike
        EXPECT_EQ(types, c.want) << c.what;
    }
}

size_t DeflatedSize(const Bytes& data) {
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(9);
    Bytes out(libdeflate_zlib_compress_bound(compressor, data.size()));
    const size_t size =
        libdeflate_zlib_compress(compressor, data.data(), data.size(), out.data(), out.size());
    libdeflate_free_compressor(compressor);
    return size;
}

TEST(FilterPictureTest, BruteIsNeverWorseThanTheWorstFixedFilter) {
    const RawPicture picture = PhotoPicture(96, 64);
    size_t worst = 0;
    for (FilterStrategy fixed : kFixed)
        worst = std::max(worst, DeflatedSize(FilterPicture(picture, 0, fixed)));
    EXPECT_LE(DeflatedSize(FilterPicture(picture, 0, FilterStrategy::Brute)), worst);
}

}  // namespace
}  // namespace tavlo
