/*
 * Checks reading animated PNGs: ReadAnimation, HoldsAnimation, SameAnimations and
 * CompareAnimationFile. It round-trips the ThreeFrames fixture through AnimatedPng, then damages
 * the file by editing the chunk list from SplitChunks and rejoining it with JoinChunks. JoinChunks
 * gives every chunk a correct CRC, so each refusal has to come from the chunk contents or their
 * order. Each refusal must report InvalidAnimation, except the size limit, which reports
 * SizeExceedsRange.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "png/codec/animation_fixtures.h"
#include "png/codec/animation_reader.h"
#include "png/codec/same_animation.h"

namespace tavlo {
namespace {

using testing::AnimatedPng;
using testing::Bytes;
using testing::JoinChunks;
using testing::RawChunk;
using testing::SplitChunks;
using testing::ThreeFrames;

// An empty optional means the file was refused, with the reason left in error.
std::optional<Animation> Read(const Bytes& file, PngErrorCode& error, const Limits& limits = {}) {
    MemoryReadStream stream(file);
    return ReadAnimation(stream, error, limits);
}

bool Holds(const Bytes& file) {
    MemoryReadStream stream(file);
    return HoldsAnimation(stream);
}

// Written and read again, every frame comes back with its fields and pixels,
// interlaced or not, with or without a hidden default image.
TEST(AnimationTest, ReadsWhatWasWritten) {
    // All four combinations of hidden default image and interlacing are covered.
    for (const bool hidden : {false, true}) {
        for (const uint8_t interlace : {0, 1}) {
            SCOPED_TRACE(::testing::Message()
                         << "hidden " << hidden << " interlace " << int(interlace));
            const Animation animation = ThreeFrames(hidden);
            const Bytes file = AnimatedPng(animation, interlace);
            EXPECT_TRUE(Holds(file));
            PngErrorCode error = NoError;
            const std::optional<Animation> read = Read(file, error);
            ASSERT_TRUE(read) << ErrorText(error);
            EXPECT_TRUE(SameAnimations(animation, *read));
            EXPECT_EQ(read->HiddenDefault.has_value(), hidden);
            ASSERT_EQ(read->Frames.size(), 3u);
            EXPECT_EQ(read->Frames[2].Picture.Format.InterlaceMethod, interlace);
            MemoryReadStream again(file);
            // The file is compared once more straight from the stream, without first reading it
            // into an Animation.
            EXPECT_EQ(CompareAnimationFile(animation, again), PictureMatch::Same);
        }
    }
}

// A still picture and three random bytes are both not animations. Reading the still fails with
// InvalidAnimation rather than a still-picture error.
TEST(AnimationTest, AStillIsNoAnimation) {
    RawPicture still = testing::AnimationPicture(3, 2, 0, true);
    MemoryStream stream;
    WriteRawPicture(still, RawEncoding{}, stream);
    EXPECT_FALSE(Holds(stream.Bytes()));
    PngErrorCode error = NoError;
    EXPECT_FALSE(Read(stream.Bytes(), error));
    EXPECT_EQ(error, InvalidAnimation);
    EXPECT_FALSE(Holds(Bytes{1, 2, 3}));
}

// Any field or pixel that differs makes two animations differ.
TEST(AnimationTest, ComparesEveryFieldAndPixel) {
    // Each lambda changes exactly one field, and the loop applies it to a fresh copy, so each
    // failure points at one field that SameAnimations must compare.
    const std::function<void(Animation&)> changes[] = {
        [](Animation& a) { a.Plays = 0; },
        [](Animation& a) { a.HiddenDefault = a.Frames[0].Picture; },
        [](Animation& a) { a.Frames.pop_back(); },
        [](Animation& a) { a.Frames[1].X = 1; },
        [](Animation& a) { a.Frames[1].Y = 2; },
        [](Animation& a) { a.Frames[1].DelayNumerator = 1; },
        [](Animation& a) { a.Frames[1].DelayDenominator = 100; },
        [](Animation& a) { a.Frames[1].Dispose = FrameDispose::None; },
        [](Animation& a) { a.Frames[1].Blend = FrameBlend::Source; },
        [](Animation& a) { a.Frames[2].Picture.Rows.back() ^= 1; },
    };
    const Animation original = ThreeFrames();
    EXPECT_TRUE(SameAnimations(original, original));
    for (size_t i = 0; i < std::size(changes); ++i) {
        Animation changed = original;
        changes[i](changed);
        EXPECT_FALSE(SameAnimations(original, changed)) << "change " << i;
    }
}

// The chunks of the three-frame file: IHDR acTL fcTL IDAT fcTL fdAT fcTL fdAT IEND.
std::vector<RawChunk> Chunks() {
    return SplitChunks(AnimatedPng(ThreeFrames()));
}

// Returns the index of the nth chunk (counting from 0) with this name; for example, nth 1 on
// "fcTL" finds the second frame control. A miss records a failure but returns 0, so the test goes
// on.
size_t IndexOf(const std::vector<RawChunk>& chunks, const std::string& name, int nth = 0) {
    for (size_t i = 0; i < chunks.size(); ++i) {
        // Because of &&, nth is counted down only on chunks whose name matches.
        if (chunks[i].Name == name && nth-- == 0) return i;
    }
    ADD_FAILURE() << name;
    return 0;
}

// Writes value big-endian at offset at, so 9 becomes 00 00 00 09.
void Put32(Bytes& data, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) data[at + size_t(i)] = uint8_t(value >> (24 - 8 * i));
}

// A damaged animation is refused as damaged, whatever part of it is wrong.
TEST(AnimationTest, RefusesDamagedAnimations) {
    struct Case {
        const char* name;
        std::function<void(std::vector<RawChunk>&)> damage;
    };
    // The offsets follow the fcTL layout: 0 sequence, 4 width, 12 x offset, 24 dispose; acTL
    // offset 0 is the frame count, here 3. The third frame is 5 wide, so an x of 5 gives 5 + 5 =
    // 10, past the 9-wide canvas. A first-frame width of 8 no longer covers the canvas.
    const Case cases[] = {
        {"frame control out of sequence",
         [](auto& c) { Put32(c[IndexOf(c, "fcTL", 1)].Data, 0, 9); }},
        {"frame data out of sequence", [](auto& c) { Put32(c[IndexOf(c, "fdAT", 1)].Data, 0, 3); }},
        {"frame data before its frame control",
         [](auto& c) { std::swap(c[IndexOf(c, "fcTL", 1)], c[IndexOf(c, "fdAT", 0)]); }},
        {"frame data before the image data",
         [](auto& c) { c.insert(c.begin() + long(IndexOf(c, "IDAT")), c[IndexOf(c, "fdAT")]); }},
        {"frame data with no frame control",
         [](auto& c) { c.erase(c.begin() + long(IndexOf(c, "fcTL", 2))); }},
        {"frame outside the canvas", [](auto& c) { Put32(c[IndexOf(c, "fcTL", 2)].Data, 12, 5); }},
        {"frame of no width", [](auto& c) { Put32(c[IndexOf(c, "fcTL", 1)].Data, 4, 0); }},
        {"first frame smaller than the canvas",
         [](auto& c) { Put32(c[IndexOf(c, "fcTL", 0)].Data, 4, 8); }},
        {"unknown dispose", [](auto& c) { c[IndexOf(c, "fcTL", 1)].Data[24] = 3; }},
        {"too many frames counted", [](auto& c) { Put32(c[IndexOf(c, "acTL")].Data, 0, 4); }},
        {"too few frames counted", [](auto& c) { Put32(c[IndexOf(c, "acTL")].Data, 0, 2); }},
        {"no frames counted", [](auto& c) { Put32(c[IndexOf(c, "acTL")].Data, 0, 0); }},
        {"two animation controls", [](auto& c) { c.insert(c.begin() + 1, c[IndexOf(c, "acTL")]); }},
        {"frame control without its frame data",
         [](auto& c) { c.erase(c.begin() + long(IndexOf(c, "fdAT", 1))); }},
    };
    // Each case starts from a fresh chunk list, so only one kind of damage is tested at a time.
    for (const Case& c : cases) {
        std::vector<RawChunk> chunks = Chunks();
        c.damage(chunks);
        const Bytes file = JoinChunks(chunks);
        PngErrorCode error = NoError;
        EXPECT_FALSE(Read(file, error)) << c.name;
        EXPECT_EQ(error, InvalidAnimation) << c.name;
    }
}

// Chunks a still's reader passes over after its picture stop an animation.
TEST(AnimationTest, RefusesChunksOutOfPlace) {
    for (const testing::MisplacedChunkFile& c : testing::MisplacedChunkFiles()) {
        PngErrorCode error = NoError;
        EXPECT_FALSE(Read(c.File, error)) << c.Name;
        EXPECT_EQ(error, InvalidAnimation) << c.Name;
    }
    std::vector<RawChunk> chunks = Chunks();
    // A tEXt between two IDAT chunks breaks up the image data. The empty IDAT placed after the
    // tEXt is enough to be refused.
    chunks.insert(chunks.begin() + long(IndexOf(chunks, "IDAT")) + 1, {"tEXt", {'k', 0, 'v'}});
    chunks.insert(chunks.begin() + long(IndexOf(chunks, "tEXt")) + 1, {"IDAT", {}});
    PngErrorCode error = NoError;
    EXPECT_FALSE(Read(JoinChunks(chunks), error)) << "image data after another chunk";
    EXPECT_EQ(error, InvalidAnimation);
}

// The default image's data may run on through consecutive chunks, an empty
// one at the end too, whether or not it is the first frame.
TEST(AnimationTest, ReadsImageDataInConsecutiveChunks) {
    // The IDAT data is cut in half and followed by an empty IDAT. The result must still equal the
    // original, both when the default image is the first frame and when it is hidden.
    for (const bool hidden : {false, true}) {
        const Animation animation = ThreeFrames(hidden);
        std::vector<RawChunk> chunks = SplitChunks(AnimatedPng(animation));
        const size_t at = IndexOf(chunks, "IDAT");
        Bytes& data = chunks[at].Data;
        const RawChunk rest{"IDAT", Bytes(data.begin() + long(data.size() / 2), data.end())};
        data.resize(data.size() / 2);
        chunks.insert(chunks.begin() + long(at) + 1, {rest, RawChunk{"IDAT", {}}});
        PngErrorCode error = NoError;
        const std::optional<Animation> read = Read(JoinChunks(chunks), error);
        ASSERT_TRUE(read) << "hidden " << hidden << ": " << ErrorText(error);
        EXPECT_TRUE(SameAnimations(animation, *read)) << "hidden " << hidden;
    }
}

// All pictures of an animation count together against the limit.
TEST(AnimationTest, LimitsAllPicturesTogether) {
    // The frames hold 9x7, 4x3 and 5x6 RGBA pixels: 252 + 48 + 120 = 420 bytes. The limit admits
    // that total plus one AnimationFrame each but refuses 420 alone, so per-frame size counts and
    // all frames share one budget.
    const Animation animation = ThreeFrames();
    uint64_t rows = 0;
    for (const AnimationFrame& f : animation.Frames) rows += f.Picture.Rows.size();
    const Bytes file = AnimatedPng(animation);
    Limits limits;
    limits.PictureBytes = rows + 3 * sizeof(AnimationFrame);
    PngErrorCode error = NoError;
    EXPECT_TRUE(Read(file, error, limits)) << ErrorText(error);
    limits.PictureBytes = rows;
    EXPECT_FALSE(Read(file, error, limits));
    EXPECT_EQ(error, SizeExceedsRange);
}

}  // namespace
}  // namespace tavlo
