#pragma once

// Animated PNG files made in code, for the tests of the reader, the shrinker
// and the rewrite.

#include <cstdint>
#include <string>
#include <vector>

#include "../png_file_builder.h"
#include "platform/memory_stream.h"
#include "png/codec/animation_writer.h"

namespace tavlo::testing {

// An 8-bit RGBA picture; grey, opaque pixels unless colour is set, when one
// pixel in five is a translucent red.
inline RawPicture AnimationPicture(uint32_t width, uint32_t height, uint32_t seed, bool colour) {
    RawPicture picture;
    picture.Format = {width, height, 8, 6, 0, {}, {}};
    picture.Rows.resize(size_t(width) * height * 4);
    for (size_t i = 0; i < size_t(width) * height; ++i) {
        uint8_t* p = picture.Rows.data() + i * 4;
        const uint8_t grey = uint8_t((i * 7 + seed * 31) % 5 * 60);
        const bool red = colour && (i + seed) % 5 == 0;
        p[0] = red ? 200 : grey;
        p[1] = red ? 10 : grey;
        p[2] = red ? 10 : grey;
        p[3] = red ? 128 : 255;
    }
    return picture;
}

// Three frames on a 9 x 7 canvas: the first fills it, the other two are
// smaller, at offsets, and only the last one has colour, so that a format
// chosen for the first frame alone would not hold it. Every frame control
// field has a value of its own. With hiddenDefault, a default image that is
// no frame comes first.
inline Animation ThreeFrames(bool hiddenDefault = false) {
    Animation animation;
    animation.Width = 9;
    animation.Height = 7;
    animation.Plays = 3;
    if (hiddenDefault) animation.HiddenDefault = AnimationPicture(9, 7, 9, false);
    AnimationFrame first;
    first.Picture = AnimationPicture(9, 7, 0, false);
    first.DelayNumerator = 1;
    first.DelayDenominator = 10;
    AnimationFrame second;
    second.Picture = AnimationPicture(4, 3, 1, false);
    second.X = 2;
    second.Y = 1;
    second.DelayNumerator = 250;
    second.DelayDenominator = 1000;
    second.Dispose = FrameDispose::Background;
    second.Blend = FrameBlend::Over;
    AnimationFrame third;
    third.Picture = AnimationPicture(5, 6, 2, true);
    third.X = 4;
    third.Y = 1;
    third.DelayNumerator = 7;
    third.DelayDenominator = 0;
    third.Dispose = FrameDispose::Previous;
    animation.Frames = {first, second, third};
    return animation;
}

// The animation as a file: stored without compression (so that any
// optimiser makes it smaller), interlaced or not.
inline Bytes AnimatedPng(const Animation& animation, uint8_t interlaceMethod = 0) {
    RawEncoding encoding;
    encoding.Level = 0;
    encoding.InterlaceMethod = interlaceMethod;
    MemoryStream stream;
    WriteAnimation(animation, encoding, stream);
    return stream.Bytes();
}

// A file of these chunks, every CRC right.
inline Bytes JoinChunks(const std::vector<RawChunk>& chunks) {
    PngFileBuilder builder;
    for (const RawChunk& chunk : chunks) builder.Chunk(chunk.Name, chunk.Data);
    return builder.Build();
}

// The three-frame file (IHDR acTL fcTL IDAT fcTL fdAT fcTL fdAT IEND) with
// a chunk where an animation may not have it, though a still's reader
// would pass over it there; each named.
struct MisplacedChunkFile {
    const char* Name;
    Bytes File;
};

inline std::vector<MisplacedChunkFile> MisplacedChunkFiles() {
    const std::vector<RawChunk> chunks = SplitChunks(AnimatedPng(ThreeFrames()));
    const auto beforeEnd = [&](const RawChunk& stray) {
        std::vector<RawChunk> changed = chunks;
        changed.insert(changed.end() - 1, stray);
        return JoinChunks(changed);
    };
    std::vector<RawChunk> frameControlFirst = chunks;
    std::swap(frameControlFirst[1], frameControlFirst[2]);
    return {{"image data after the frames", beforeEnd(chunks[3])},
            {"palette after the frames", beforeEnd({"PLTE", {0, 0, 0}})},
            {"frame control before the animation control", JoinChunks(frameControlFirst)}};
}

}  // namespace tavlo::testing
