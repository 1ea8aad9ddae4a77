#include "png/shrink/shrink_animation.h"

#include <gtest/gtest.h>

#include <optional>

#include "png/codec/animation_fixtures.h"
#include "png/codec/animation_reader.h"
#include "png/codec/same_animation.h"

namespace tavlo {
namespace {

using testing::AnimatedPng;
using testing::Bytes;
using testing::ThreeFrames;

// Where the header's colour type and interlace method sit in a file.
constexpr size_t kColourTypeAt = 8 + 8 + 9;
constexpr size_t kInterlaceAt = 8 + 8 + 12;

struct Shrunk {
    Bytes Original;
    std::optional<Animation> Read;
    Bytes File;
};

Shrunk ShrinkFile(bool hidden, uint8_t interlace, const ShrinkOptions& options) {
    Shrunk shrunk;
    shrunk.Original = AnimatedPng(ThreeFrames(hidden), interlace);
    MemoryReadStream stream(shrunk.Original);
    PngErrorCode error = NoError;
    std::vector<FileChunk> chunks;
    shrunk.Read = ReadAnimation(stream, error, {}, &chunks);
    if (shrunk.Read) shrunk.File = ShrinkAnimation(*shrunk.Read, chunks, options);
    return shrunk;
}

// Every policy, effort and interlace choice keeps every frame with its
// fields and the hidden default image, in one format that holds the last
// frame's colour too, interlaced only where the options keep it so.
TEST(ShrinkAnimationTest, KeepsEveryFrameInOneFormat) {
    for (const bool hidden : {false, true}) {
        for (const uint8_t interlace : {0, 1}) {
            for (const bool keep : {false, true}) {
                for (const MetadataPolicy policy :
                     {MetadataPolicy::Safe, MetadataPolicy::All, MetadataPolicy::None}) {
                    for (const int effort : {1, 2, 3}) {
                        SCOPED_TRACE(::testing::Message()
                                     << "hidden " << hidden << " interlace " << int(interlace)
                                     << " keep " << keep << " policy " << int(policy) << " effort "
                                     << effort);
                        ShrinkOptions options;
                        options.Effort = effort;
                        options.Strip = policy;
                        options.KeepInterlace = keep;
                        const Shrunk shrunk = ShrinkFile(hidden, interlace, options);
                        ASSERT_TRUE(shrunk.Read);
                        ASSERT_FALSE(shrunk.File.empty());
                        MemoryReadStream back(shrunk.File);
                        EXPECT_EQ(CompareAnimationFile(*shrunk.Read, back), PictureMatch::Same);
                        EXPECT_LT(shrunk.File.size(), shrunk.Original.size());
                        EXPECT_EQ(shrunk.File[kInterlaceAt], keep ? interlace : 0);
                        // A handful of colours, one of them translucent red: a palette.
                        EXPECT_EQ(shrunk.File[kColourTypeAt], 3);
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace tavlo
