// The conformance corpus (scripts/make-png-corpus.py): every picture loads
// into the held values its description gives, survives saving with every
// filter set, interlace method and a spread of levels, and every damaged
// file ends with its own error code.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "codec_test_support.h"

namespace tavlo {
namespace {

using testing::Bytes;

const std::filesystem::path kCorpus = std::filesystem::path(TAVLO_TEST_DATA_DIR) / "pngsuite";

// A field whose key is missing from the description stays 0. Samples holds every channel value of
// every pixel in row order.
struct Description {
    uint32_t Width = 0, Height = 0, Colour = 0, Depth = 0, Interlace = 0, Error = 0;
    std::vector<uint32_t> Samples;
};

// Each line starts with a key. "samples" takes every number that follows it, and the keys in the
// map take one number each, written through the field's pointer. Unknown keys are ignored. A
// missing file reads as all zeros with no samples.
Description ReadDescription(const std::string& name) {
    std::ifstream in(kCorpus / (name + ".txt"));
    std::map<std::string, uint32_t*> fields;
    Description d;
    fields = {{"width", &d.Width}, {"height", &d.Height},       {"colour", &d.Colour},
              {"depth", &d.Depth}, {"interlace", &d.Interlace}, {"error", &d.Error}};
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (key == "samples") {
            for (uint32_t v; words >> v;) d.Samples.push_back(v);
        } else if (fields.count(key)) {
            // The count check before this keeps operator[] from adding a null entry for an unknown
            // key.
            words >> *fields[key];
        }
    }
    return d;
}

Bytes ReadFile(const std::string& name) {
    std::ifstream in(kCorpus / (name + ".png"), std::ios::binary);
    // Reads the whole file as raw bytes; a missing file gives an empty buffer.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Names say what a file is: x for damaged, then the colour type at index 4.
std::vector<std::string> CorpusNames(bool damaged, const std::string& colourTypes = "02346") {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(kCorpus)) {
        if (entry.path().extension() != ".png") continue;
        const std::string name = entry.path().stem().string();
        // Keeps a file when its leading 'x' matches the damaged flag and its fifth character is
        // one of the wanted colour-type digits. The check reads name[4], so it relies on every
        // stem having at least five characters.
        if ((name[0] == 'x') == damaged && colourTypes.find(name[4]) != std::string::npos) {
            names.push_back(name);
        }
    }
    // Directory order is not fixed, so sorting gives stable test names and order.
    std::sort(names.begin(), names.end());
    return names;
}

// What the held picture must be: HeldPicture's order (pixel, then alpha),
// from the samples at the file's depth.
std::vector<uint32_t> ExpectedHeld(const Description& d, const PngImage& image) {
    // Samples per pixel: colour type 2 has 3, type 4 has 2, type 6 has 4, and grey and palette
    // have 1.
    const uint32_t channels = d.Colour == 2 ? 3 : d.Colour == 4 ? 2 : d.Colour == 6 ? 4 : 1;
    // A 16-bit sample keeps only its high byte; for example 0x1234 becomes 0x12.
    auto high = [&](uint32_t s) { return d.Depth == 16 ? s >> 8 : s; };
    // Truecolour channels are held after mapping through the image's gamma table, indexed by the
    // high byte.
    auto gamma = [&](uint32_t s) { return uint32_t(image.GammaTable[high(s)]); };
    std::vector<uint32_t> held;
    // The condition stops at the last whole pixel, so a trailing partial group of samples is
    // ignored.
    for (size_t i = 0; i + channels <= d.Samples.size(); i += channels) {
        const uint32_t* s = &d.Samples[i];
        if (d.Colour == 2 || d.Colour == 6) {
            // Packed as 0xRRGGBB, the form HeldPixel gives back for truecolour.
            held.push_back(gamma(s[0]) << 16 | gamma(s[1]) << 8 | gamma(s[2]));
        } else if (d.Colour == 0 && d.Depth == 2) {
            // A 2-bit grey value 0 to 3 becomes index 0, 5, 10 or 15. For example, 3 → 15.
            held.push_back(5 * s[0]);  // an index into the 16-level grey palette
        } else {
            // Grey and palette values are held as indices. Grey gamma is applied in the palette
            // instead, which GetsItsGreyLevels checks.
            held.push_back(high(s[0]));
        }
        // Alpha is the last channel; it takes the high byte at depth 16 but is not gamma-mapped.
        if (d.Colour == 4 || d.Colour == 6) held.push_back(high(s[channels - 1]));
    }
    return held;
}

class CorpusPicture : public ::testing::TestWithParam<std::string> {};

TEST_P(CorpusPicture, LoadsIntoTheHeldValues) {
    const Description d = ReadDescription(GetParam());
    auto image = testing::LoadPng(ReadFile(GetParam()));
    // Each assertion stops the test, so the pixel comparison below never runs on a failed load or
    // a wrong size.
    ASSERT_EQ(image->ErrorCode, NoError) << "have error " << int(image->ErrorCode) << ", want none";
    ASSERT_EQ(image->Width(), d.Width);
    ASSERT_EQ(image->Height(), d.Height);
    EXPECT_EQ(image->InterlaceMethod, d.Interlace);
    const std::vector<uint32_t> have = testing::HeldPicture(*image);
    const std::vector<uint32_t> want = ExpectedHeld(d, *image);
    // Comparing sizes first keeps the element loop within both vectors.
    ASSERT_EQ(have.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        ASSERT_EQ(have[i], want[i])
            << "held value " << i << ": have " << have[i] << ", want " << want[i];
    }
}

class GreyCorpusPicture : public ::testing::TestWithParam<std::string> {};

// Entry i of the grey palette must be the gamma of i scaled onto 0 to 255. With 4 bits, levels is
// 16, so entry 5 must be GammaTable[5 * 255 / 15] = GammaTable[85]. A 2-bit file is held at 4
// bits, so it is checked against 16 levels too.
TEST_P(GreyCorpusPicture, GetsItsGreyLevels) {
    auto image = testing::LoadPng(ReadFile(GetParam()));
    const IhdrChunk& header = *image->Header();
    const uint32_t levels = 1u << header.BitmapInfo.Header.BitCount;
    for (uint32_t i = 0; i < levels; ++i) {
        const uint8_t want = image->GammaTable[i * 255 / (levels - 1)];
        const RgbQuad& have = header.BitmapInfo.Colors[i];
        ASSERT_TRUE(have.Red == want && have.Green == want && have.Blue == want)
            << "entry " << i << ": have " << int(have.Red) << ", want " << int(want);
    }
}

TEST_P(CorpusPicture, SurvivesEverySaveSetting) {
    auto image = testing::LoadPng(ReadFile(GetParam()));
    // As the application does after a load: the image data goes just before
    // the last chunk, so that a gAMA chunk is read before the pixels again.
    auto& chunks = image->Chunks;
    std::swap(chunks[size_t(image->IndexOfChunk("IDAT"))], chunks[chunks.size() - 2]);
    // The reference is taken once. Every save below must reload to exactly these held values.
    const std::vector<uint32_t> held = testing::HeldPicture(*image);
    for (uint8_t interlace = 0; interlace <= 1; ++interlace) {
        for (uint8_t level : {0, 1, 9}) {
            // Each value from 0 to 31 is tried as a filter set, for both interlace methods and
            // levels 0, 1 and 9: 192 saves per picture.
            for (int filters = 0; filters < 32; ++filters) {
                image->InterlaceMethod = interlace;
                image->CompressionLevel = level;
                image->Filters = FilterSet(filters);
                const Bytes saved = testing::SavePng(*image);
                auto again = testing::LoadPng(saved);
                ASSERT_EQ(again->ErrorCode, NoError);
                ASSERT_EQ(testing::HeldPicture(*again), held)
                    << "interlace " << int(interlace) << " level " << int(level) << " filters "
                    << filters;
                // At level 9, saving the same image twice must give identical bytes.
                if (level == 9) {
                    ASSERT_EQ(testing::SavePng(*image), saved) << "filters " << filters;
                }
            }
        }
    }
}

// Corpus stems become the test names.
INSTANTIATE_TEST_SUITE_P(Corpus, CorpusPicture, ::testing::ValuesIn(CorpusNames(false)),
                         [](const auto& info) { return info.param; });
// Only grey files (colour types 0 and 4) have a grey palette to check.
INSTANTIATE_TEST_SUITE_P(Corpus, GreyCorpusPicture, ::testing::ValuesIn(CorpusNames(false, "04")),
                         [](const auto& info) { return info.param; });

class DamagedFile : public ::testing::TestWithParam<std::string> {};

// Every damaged file must end with the error its description gives. A file whose expected error is
// NoError must also load its described pixels.
TEST_P(DamagedFile, EndsWithItsErrorCode) {
    const Description d = ReadDescription(GetParam());
    auto image = testing::LoadPng(ReadFile(GetParam()));
    EXPECT_EQ(image->ErrorCode, d.Error)
        << "have " << int(image->ErrorCode) << ", want " << d.Error;
    if (d.Error == NoError) {
        EXPECT_EQ(testing::HeldPicture(*image), ExpectedHeld(d, *image));
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, DamagedFile, ::testing::ValuesIn(CorpusNames(true)),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace tavlo
