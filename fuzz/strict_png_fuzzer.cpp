// The strict reader of a file's own rows and what the automatic mode builds
// on it. Properties: a file it reads whole compares the same as itself, and
// written again from its raw picture (with settings from the input's last
// bytes) it compares the same as the original. An animated file also goes
// through the animation reader: written again at those settings, its
// animation reads back the same.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "fuzz/encoder_settings.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/strict_input.h"
#include "platform/memory_stream.h"
#include "png/codec/animation_reader.h"
#include "png/codec/animation_writer.h"
#include "png/codec/raw_picture.h"
#include "png/codec/same_animation.h"
#include "png/codec/same_picture.h"

using tavlo::MemoryReadStream;
using tavlo::PictureMatch;

namespace {

tavlo::RawEncoding EncodingOf(const tavlo::fuzz::EncoderSettings& settings) {
    tavlo::RawEncoding encoding;
    encoding.Filters = settings.Filters;
    encoding.Level = settings.CompressionLevel;
    encoding.InterlaceMethod = settings.InterlaceMethod;
    encoding.ChunkSize = settings.IdatBufferSize;
    return encoding;
}

void CheckAnimation(const uint8_t* data, size_t size) {
    MemoryReadStream input({data, size});
    if (!tavlo::HoldsAnimation(input)) return;
    tavlo::Limits limits;
    limits.PictureBytes = tavlo::fuzz::kMaxEncodedPictureBytes;
    MemoryReadStream stream({data, size});
    tavlo::PngErrorCode error = tavlo::NoError;
    const std::optional<tavlo::Animation> animation = tavlo::ReadAnimation(stream, error, limits);
    // A palette index past the palette has no colour to compare.
    if (!animation || !tavlo::SameAnimations(*animation, *animation)) return;
    const tavlo::fuzz::EncoderSettings settings = tavlo::fuzz::EncoderSettingsFromTail(data, size);
    tavlo::MemoryStream written;
    tavlo::WriteAnimation(*animation, EncodingOf(settings), written);
    MemoryReadStream again(written.Bytes());
    const PictureMatch match = tavlo::CompareAnimationFile(*animation, again);
    if (match != PictureMatch::Same) {
        tavlo::fuzz::Fail("an animation written again at %s compares as %d",
                          settings.Description().c_str(), int(match));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!tavlo::fuzz::StrictlyOpensSmallEnough(data, size)) return 0;
    CheckAnimation(data, size);
    MemoryReadStream input({data, size});
    tavlo::PngErrorCode error = tavlo::NoError;
    const std::optional<tavlo::RawPicture> picture = tavlo::ReadRawPicture(input, error);
    if (!picture) return 0;

    MemoryReadStream first({data, size}), second({data, size});
    if (tavlo::ComparePictureFiles(first, second) != PictureMatch::Same) {
        tavlo::fuzz::Fail("an intact file does not compare the same as itself");
    }
    const tavlo::fuzz::EncoderSettings settings = tavlo::fuzz::EncoderSettingsFromTail(data, size);
    tavlo::MemoryStream written;
    tavlo::WriteRawPicture(*picture, EncodingOf(settings), written);
    MemoryReadStream original({data, size}), again(written.Bytes());
    const PictureMatch match = tavlo::ComparePictureFiles(original, again);
    if (match != PictureMatch::Same) {
        tavlo::fuzz::Fail("written again at %s, the picture compares as %d",
                          settings.Description().c_str(), int(match));
    }
    return 0;
}
