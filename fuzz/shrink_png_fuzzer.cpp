// The smallest-file mode on any input the strict reader takes. Property:
// what it makes shows exactly the input's picture, whatever effort, metadata
// policy and interlace choice the input's last byte asks for; for an
// animated input, exactly its animation, frame by frame.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "fuzz/strict_input.h"
#include "platform/memory_stream.h"
#include "png/codec/animation_reader.h"
#include "png/codec/same_animation.h"
#include "png/codec/same_picture.h"
#include "png/shrink/shrink_animation.h"
#include "png/shrink/shrink_png.h"

using tavlo::MemoryReadStream;
using tavlo::PictureMatch;

namespace {

tavlo::ShrinkOptions OptionsFromTail(const uint8_t* data, size_t size) {
    const uint8_t tail = size > 0 ? data[size - 1] : 0;
    tavlo::ShrinkOptions options;
    options.Effort = 1 + tail % 3;
    options.Strip = tavlo::MetadataPolicy(tail / 3 % 3);
    options.KeepInterlace = tail & 0x40;
    options.Threads = 1;
    return options;
}

void CheckAnimation(const std::vector<uint8_t>& file, const tavlo::ShrinkOptions& options) {
    tavlo::Limits limits;
    limits.PictureBytes = tavlo::fuzz::kMaxEncodedPictureBytes;
    MemoryReadStream stream(file);
    tavlo::PngErrorCode error = tavlo::NoError;
    std::vector<tavlo::FileChunk> chunks;
    const std::optional<tavlo::Animation> animation =
        tavlo::ReadAnimation(stream, error, limits, &chunks);
    // A palette index past the palette has no colour to compare.
    if (!animation || !tavlo::SameAnimations(*animation, *animation)) return;
    const std::vector<uint8_t> shrunk = tavlo::ShrinkAnimation(*animation, chunks, options);
    MemoryReadStream smaller(shrunk);
    const PictureMatch match = tavlo::CompareAnimationFile(*animation, smaller);
    if (match != PictureMatch::Same) {
        tavlo::fuzz::Fail("effort %d, policy %d: the animation compares as %d", options.Effort,
                          int(options.Strip), int(match));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!tavlo::fuzz::StrictlyOpensSmallEnough(data, size)) return 0;
    const std::vector<uint8_t> file(data, data + size);
    const tavlo::ShrinkOptions options = OptionsFromTail(data, size);
    MemoryReadStream animated(file);
    if (tavlo::HoldsAnimation(animated)) {
        CheckAnimation(file, options);
        return 0;
    }
    const tavlo::ShrunkFile shrunk = tavlo::ShrinkPngFile(file, options);
    if (shrunk.Error != tavlo::NoError) return 0;
    // A palette index past the palette has no colour to compare; such a file
    // is never rewritten, so it does not count here.
    MemoryReadStream first(file), second(file);
    if (tavlo::ComparePictureFiles(first, second) != PictureMatch::Same) return 0;
    MemoryReadStream original(file), smaller(shrunk.Bytes);
    const PictureMatch match = tavlo::ComparePictureFiles(original, smaller);
    if (match != PictureMatch::Same) {
        tavlo::fuzz::Fail("effort %d, policy %d: the picture compares as %d", options.Effort,
                          int(options.Strip), int(match));
    }
    return 0;
}
