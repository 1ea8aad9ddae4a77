#include "app/rewrite/gif_animation.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "gif/gif_image.h"
#include "gif/gif_test_support.h"
#include "platform/memory_stream.h"

namespace tavlo {
namespace {

using test::GifBuilder;
using test::LiteralData;

using Pixel = std::array<uint8_t, 4>;
using Pixels = std::vector<Pixel>;

// Entry i of the builder's tables is (i, 2i, 3i).
Pixel Entry(uint8_t i, uint8_t alpha = 255) {
    return {i, uint8_t(2 * i), uint8_t(3 * i), alpha};
}
const Pixel kNothing{0, 0, 0, 0};

Pixels PixelsOf(const RawPicture& picture) {
    Pixels pixels;
    for (size_t at = 0; at + 4 <= picture.Rows.size(); at += 4)
        pixels.push_back(
            {picture.Rows[at], picture.Rows[at + 1], picture.Rows[at + 2], picture.Rows[at + 3]});
    return pixels;
}

// The canvas once each frame is drawn, as a player of animated PNG files
// shows it: the frames are disposed None and blended Source, each drawn
// over the canvas the frame before it left.
std::vector<Pixels> ScreensOf(const Animation& animation) {
    std::vector<Pixels> screens;
    Pixels canvas(size_t(animation.Width) * animation.Height, kNothing);
    for (const AnimationFrame& frame : animation.Frames) {
        EXPECT_EQ(frame.Dispose, FrameDispose::None);
        EXPECT_EQ(frame.Blend, FrameBlend::Source);
        const Pixels part = PixelsOf(frame.Picture);
        const RawFormat& format = frame.Picture.Format;
        for (uint32_t y = 0; y < format.Height; ++y) {
            for (uint32_t x = 0; x < format.Width; ++x)
                canvas[(frame.Y + y) * animation.Width + frame.X + x] = part[y * format.Width + x];
        }
        screens.push_back(canvas);
    }
    return screens;
}

void Load(GifImage& gif, const GifBuilder& builder) {
    MemoryReadStream stream(builder.Bytes());
    ASSERT_TRUE(gif.LoadFromStream(stream));
}

constexpr uint8_t kTransparentFlag = 0x01;

uint8_t DisposalFlags(uint8_t disposal) {
    return uint8_t(disposal << 2);
}

// Three images on a 3 x 1 screen: entry 1 across it; then entries 2 and 3
// on its right two pixels, 3 being transparent; then entry 2 on its left
// pixel. The first two images dispose as the case says.
GifBuilder ThreeImages(uint8_t firstDisposal, uint8_t secondDisposal) {
    GifBuilder gif;
    gif.Screen("89a", 3, 1, 2).Looping(0);
    gif.GraphicControl(DisposalFlags(firstDisposal), 10, 0);
    gif.ImageAt(0, 0, 3, 1, LiteralData({1, 1, 1}));
    gif.GraphicControl(DisposalFlags(secondDisposal) | kTransparentFlag, 0, 3);
    gif.ImageAt(1, 0, 2, 1, LiteralData({2, 3}));
    gif.GraphicControl(0, 1, 0);
    gif.ImageAt(0, 0, 1, 1, LiteralData({2}));
    return gif.Raw({';'});
}

struct DisposalCase {
    const char* name;
    uint8_t firstDisposal;
    uint8_t secondDisposal;
    Pixels second;  // the screen once the second image is drawn
    Pixels third;
};

// Where an image's transparent pixel meets a screen that shows nothing yet,
// it shows nothing in its own colour.
const DisposalCase kDisposals[] = {
    {"Keep", 1, 1, {Entry(1), Entry(2), Entry(1)}, {Entry(2), Entry(2), Entry(1)}},
    {"NothingSaidKeeps", 0, 0, {Entry(1), Entry(2), Entry(1)}, {Entry(2), Entry(2), Entry(1)}},
    {"BackgroundBecomesTransparent",
     1,
     2,
     {Entry(1), Entry(2), Entry(1)},
     {Entry(2), kNothing, kNothing}},
    {"PreviousRestoresTheFirstImage",
     1,
     3,
     {Entry(1), Entry(2), Entry(1)},
     {Entry(2), Entry(1), Entry(1)}},
    {"FourMeansPrevious", 1, 4, {Entry(1), Entry(2), Entry(1)}, {Entry(2), Entry(1), Entry(1)}},
    {"FirstImageClearedUnderTheSecond",
     2,
     1,
     {kNothing, Entry(2), Entry(3, 0)},
     {Entry(2), Entry(2), Entry(3, 0)}},
    {"FirstImageRestoresTheEmptyScreen",
     3,
     1,
     {kNothing, Entry(2), Entry(3, 0)},
     {Entry(2), Entry(2), Entry(3, 0)}},
};

class GifDisposalTest : public testing::TestWithParam<DisposalCase> {};

TEST_P(GifDisposalTest, FramesAreTheScreenAsBrowsersDrawIt) {
    const DisposalCase& c = GetParam();
    GifImage gif;
    Load(gif, ThreeImages(c.firstDisposal, c.secondDisposal));
    ASSERT_TRUE(IsAnimatedGif(gif));
    const ComposedGif composed = ComposeGifAnimation(gif);
    ASSERT_TRUE(composed.Animation);
    const Animation& animation = *composed.Animation;
    EXPECT_EQ(animation.Width, 3u);
    EXPECT_EQ(animation.Height, 1u);
    EXPECT_EQ(animation.Plays, 0u);
    ASSERT_EQ(animation.Frames.size(), 3u);
    const uint16_t delays[] = {10, 0, 1};
    for (size_t i = 0; i < 3; ++i) {
        const AnimationFrame& frame = animation.Frames[i];
        const RawFormat& format = frame.Picture.Format;
        EXPECT_EQ(format.BitDepth, 8);
        EXPECT_EQ(format.ColourType, 6);
        EXPECT_EQ(frame.DelayNumerator, delays[i]) << i;
        EXPECT_EQ(frame.DelayDenominator, 100);
    }
    EXPECT_EQ(PixelsOf(animation.Frames[0].Picture), Pixels(3, Entry(1)));
    EXPECT_EQ(ScreensOf(animation), (std::vector{Pixels(3, Entry(1)), c.second, c.third}));
}

INSTANTIATE_TEST_SUITE_P(Cases, GifDisposalTest, testing::ValuesIn(kDisposals),
                         [](const auto& info) { return std::string(info.param.name); });

// Two images of 1 x 1 with the delays given, after a looping block when one
// is given.
GifBuilder TwoImages(uint16_t firstDelay, uint16_t secondDelay, int loops = -1) {
    GifBuilder gif;
    gif.Screen("89a", 1, 1, 2);
    if (loops >= 0) gif.Looping(uint16_t(loops));
    gif.GraphicControl(0, firstDelay, 0).Image(1, 1, LiteralData({1}));
    gif.GraphicControl(0, secondDelay, 0).Image(1, 1, LiteralData({2}));
    return gif.Raw({';'});
}

TEST(GifAnimationTest, AnimatedWhenAnImageWaitsOrTheFileLoops) {
    struct Case {
        const char* name;
        GifBuilder gif;
        bool animated;
        uint32_t plays;
    };
    GifBuilder single;
    single.Screen("89a", 1, 1, 2).Looping(0).Image(1, 1, LiteralData({1})).Raw({';'});
    // GIF87a has no blocks for delays or loops.
    GifBuilder gif87a;
    gif87a.Screen("87a", 1, 1, 2);
    for (uint8_t i = 1; i <= 3; ++i) gif87a.Image(1, 1, LiteralData({i}));
    gif87a.Raw({';'});
    const Case cases[] = {
        {"TilesWithoutDelays", TwoImages(0, 0), false, 1},
        {"Delays", TwoImages(5, 5), true, 1},
        {"DelayOnTheLastOnly", TwoImages(0, 5), true, 1},
        {"LoopsForEver", TwoImages(0, 0, 0), true, 0},
        // Browsers play the images once, then repeat them the given times.
        {"LoopsTwice", TwoImages(5, 5, 2), true, 3},
        {"SingleImageThatLoops", single, false, 0},
        // The largest count a looping block holds is no less than others.
        {"LoopsTheMostABlockAsks", TwoImages(5, 5, 65535), true, 65536},
        {"Gif87aImagesWithoutDelays", gif87a, true, 1},
    };
    for (const Case& c : cases) {
        GifImage gif;
        Load(gif, c.gif);
        EXPECT_EQ(IsAnimatedGif(gif), c.animated) << c.name;
        const ComposedGif composed = ComposeGifAnimation(gif);
        ASSERT_TRUE(composed.Animation) << c.name;
        EXPECT_EQ(composed.Animation->Plays, c.plays) << c.name;
        EXPECT_EQ(composed.Animation->Frames.size(), gif.Frames.size()) << c.name;
    }
}

// A frame after the first holds the rectangle that changed since the frame
// before it, whatever part of the screen its image covers.
TEST(GifAnimationTest, FramesHoldOnlyWhatChanged) {
    GifBuilder builder;
    builder.Screen("89a", 4, 3, 2).Looping(0);
    builder.GraphicControl(0, 10, 0).Image(4, 3, LiteralData({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
    builder.GraphicControl(0, 10, 0).ImageAt(1, 1, 2, 1, LiteralData({2, 3}));
    builder.GraphicControl(0, 10, 0).ImageAt(0, 0, 4, 1, LiteralData({1, 1, 3, 1}));
    builder.GraphicControl(0, 10, 0).ImageAt(0, 0, 1, 1, LiteralData({1}));
    builder.GraphicControl(0, 10, 0).ImageAt(0, 1, 4, 2, LiteralData({2, 2, 3, 1, 1, 1, 1, 2}));
    GifImage gif;
    Load(gif, builder.Raw({';'}));
    const ComposedGif composed = ComposeGifAnimation(gif);
    ASSERT_TRUE(composed.Animation);
    const Animation& animation = *composed.Animation;
    struct Placed {
        uint32_t X, Y, Width, Height;
        bool operator==(const Placed&) const = default;
    };
    std::vector<Placed> placed;
    for (const AnimationFrame& frame : animation.Frames)
        placed.push_back(
            {frame.X, frame.Y, frame.Picture.Format.Width, frame.Picture.Format.Height});
    // The whole screen; the image itself; one of its four pixels; nothing
    // changed, a pixel; the image's first row changed only in front, its
    // second only at the end.
    EXPECT_EQ(placed, (std::vector<Placed>{
                          {0, 0, 4, 3}, {1, 1, 2, 1}, {2, 0, 1, 1}, {0, 0, 1, 1}, {0, 1, 4, 2}}));
    const Pixel a = Entry(1), b = Entry(2), c = Entry(3);
    const std::vector<Pixels> screens = {
        Pixels(12, a),
        {a, a, a, a, a, b, c, a, a, a, a, a},
        {a, a, c, a, a, b, c, a, a, a, a, a},
        {a, a, c, a, a, b, c, a, a, a, a, a},
        {a, a, c, a, b, b, c, a, a, a, a, b},
    };
    EXPECT_EQ(ScreensOf(animation), screens);
}

TEST(GifAnimationTest, StillIsTheScreenWithEveryImageDrawn) {
    // A banner drawn at an offset of a larger screen, and then a tile
    // beside it: what no image covers stays transparent.
    GifBuilder gif;
    gif.Screen("89a", 4, 3, 2, 2);
    gif.ImageAt(1, 1, 2, 1, LiteralData({1, 2}));
    gif.ImageAt(3, 2, 1, 1, LiteralData({3}));
    GifImage image;
    Load(image, gif.Raw({';'}));
    ASSERT_FALSE(IsAnimatedGif(image));
    const SourcePicture still = ComposeGifStill(image);
    ASSERT_TRUE(still.Picture);
    EXPECT_EQ(still.Picture->Format.Width, 4u);
    EXPECT_EQ(still.Picture->Format.Height, 3u);
    Pixels want(12, kNothing);
    want[5] = Entry(1);
    want[6] = Entry(2);
    want[11] = Entry(3);
    EXPECT_EQ(PixelsOf(*still.Picture), want);
}

TEST(GifAnimationTest, ScreenGrowsToHoldTheFirstImageAndCutsTheOthers) {
    GifBuilder gif;
    gif.Screen("89a", 0, 0, 2);
    gif.ImageAt(1, 0, 1, 1, LiteralData({1}));
    gif.ImageAt(1, 0, 2, 2, LiteralData({2, 3, 3, 3}));
    GifImage image;
    Load(image, gif.Raw({';'}));
    const SourcePicture still = ComposeGifStill(image);
    ASSERT_TRUE(still.Picture);
    EXPECT_EQ(PixelsOf(*still.Picture), (Pixels{kNothing, Entry(2)}));
}

// Browsers and the GIF test suites cut every image at the edges of the
// logical screen, the first one too.
TEST(GifAnimationTest, ImagesAreCutAtTheEdgesOfTheScreen) {
    GifBuilder larger;  // a 2 x 2 screen, a 3 x 3 image
    larger.Screen("89a", 2, 2, 2).Image(3, 3, LiteralData({1, 2, 3, 3, 2, 1, 1, 1, 1}));
    GifBuilder beside;  // a 2 x 1 screen, an image to its right
    beside.Screen("89a", 2, 1, 2).ImageAt(3, 0, 1, 1, LiteralData({1}));
    struct Case {
        const char* name;
        GifBuilder gif;
        uint32_t width, height;
        Pixels want;
    };
    const Case cases[] = {
        {"LargerThanTheScreen", larger.Raw({';'}), 2, 2, {Entry(1), Entry(2), Entry(3), Entry(2)}},
        {"BesideTheScreen", beside.Raw({';'}), 2, 1, {kNothing, kNothing}},
    };
    for (const Case& c : cases) {
        GifImage gif;
        Load(gif, c.gif);
        const SourcePicture still = ComposeGifStill(gif);
        ASSERT_TRUE(still.Picture) << c.name;
        EXPECT_EQ(still.Picture->Format.Width, c.width) << c.name;
        EXPECT_EQ(still.Picture->Format.Height, c.height) << c.name;
        EXPECT_EQ(PixelsOf(*still.Picture), c.want) << c.name;
    }
}

// Minimum code size 11: every code is 12 bits wide from the start (the
// "max-codes" case of the GIF test suites), which browsers show.
TEST(GifAnimationTest, TwelveBitCodesFromTheStartMakeAPicture) {
    test::CodePacker codes;  // clear, 1, 2, the first free code (1, 2), end
    for (uint32_t code : {2048, 1, 2, 2050, 2049}) codes.Add(code, 12);
    GifBuilder builder;
    builder.Screen("89a", 2, 2, 2).Image(2, 2, test::ImageData(11, codes.Bytes())).Raw({';'});
    GifImage gif;
    Load(gif, builder);
    const SourcePicture still = ComposeGifStill(gif);
    ASSERT_TRUE(still.Picture) << int(still.Refusal);
    EXPECT_EQ(PixelsOf(*still.Picture), (Pixels{Entry(1), Entry(2), Entry(1), Entry(2)}));
}

TEST(GifAnimationTest, RefusesWhatItCannotHoldOrDecode) {
    struct Case {
        const char* name;
        GifBuilder gif;
        RewriteOutcome animation;
        RewriteOutcome still;
    };
    // Every frame of the animation is a copy of a screen of 16 MB; the still
    // needs one.
    GifBuilder manyFrames;
    manyFrames.Screen("89a", 2000, 2000, 2);
    for (int i = 0; i < 300; ++i) manyFrames.GraphicControl(0, 5, 0).Image(1, 1, LiteralData({1}));
    GifBuilder hugeScreen;
    hugeScreen.Screen("89a", 65535, 65535, 2).Image(1, 1, LiteralData({1}));
    GifBuilder brokenLater;
    brokenLater.Screen("89a", 2, 2, 2).Image(2, 2, LiteralData({1, 1, 1, 1}));
    brokenLater.Image(2, 2, {2, 200, 0x8C});
    // Clear, 1, then 7 where 6 is the next free code: no encoder sends it,
    // and what it stands for is a guess.
    test::CodePacker aboveNext;
    for (uint32_t code : {4, 1, 7, 5}) aboveNext.Add(code, 3);
    GifBuilder brokenCode;
    brokenCode.Screen("89a", 3, 1, 2).Image(3, 1, test::ImageData(2, aboveNext.Bytes()));
    const Case cases[] = {
        {"ManyFramesOfALargeScreen", manyFrames.Raw({';'}), RewriteOutcome::OutOfMemory,
         RewriteOutcome::Rewritten},
        {"ScreenTooLarge", hugeScreen.Raw({';'}), RewriteOutcome::OutOfMemory,
         RewriteOutcome::OutOfMemory},
        {"NoImage", GifBuilder().Screen("89a", 2, 2, 2).Raw({';'}), RewriteOutcome::NotAPicture,
         RewriteOutcome::NotAPicture},
        {"LaterImageDamaged", brokenLater, RewriteOutcome::Damaged, RewriteOutcome::Damaged},
        {"CodeAboveTheNextFreeCode", brokenCode.Raw({';'}), RewriteOutcome::Damaged,
         RewriteOutcome::Damaged},
    };
    for (const Case& c : cases) {
        GifImage gif;
        Load(gif, c.gif);
        const ComposedGif animation = ComposeGifAnimation(gif);
        EXPECT_EQ(animation.Animation ? RewriteOutcome::Rewritten : animation.Refusal, c.animation)
            << c.name;
        const SourcePicture still = ComposeGifStill(gif);
        EXPECT_EQ(still.Picture ? RewriteOutcome::Rewritten : still.Refusal, c.still) << c.name;
    }
}

}  // namespace
}  // namespace tavlo
