#include "png/codec/animation_writer.h"

#include "platform/big_endian.h"

namespace tavlo {

void WriteAnimationControl(const Animation& animation, Stream& stream) {
    uint8_t data[8] = {};
    PutBigEndian32(data, uint32_t(animation.Frames.size()));
    PutBigEndian32(data + 4, animation.Plays);
    WriteChunk(stream, "acTL", data, sizeof data);
}

void WriteFrameControl(const AnimationFrame& frame, uint32_t& sequence, Stream& stream) {
    uint8_t data[26] = {};
    PutBigEndian32(data, sequence++);
    PutBigEndian32(data + 4, frame.Picture.Format.Width);
    PutBigEndian32(data + 8, frame.Picture.Format.Height);
    PutBigEndian32(data + 12, frame.X);
    PutBigEndian32(data + 16, frame.Y);
    data[20] = uint8_t(frame.DelayNumerator >> 8);
    data[21] = uint8_t(frame.DelayNumerator);
    data[22] = uint8_t(frame.DelayDenominator >> 8);
    data[23] = uint8_t(frame.DelayDenominator);
    data[24] = uint8_t(frame.Dispose);
    data[25] = uint8_t(frame.Blend);
    WriteChunk(stream, "fcTL", data, sizeof data);
}

RawFormat AnimationFormat(const Animation& animation) {
    RawFormat format = animation.Frames.front().Picture.Format;
    format.Width = animation.Width;
    format.Height = animation.Height;
    return format;
}

void WriteAnimation(const Animation& animation, const RawEncoding& encoding, Stream& stream) {
    const RawFormat format = AnimationFormat(animation);
    WritePictureHeader(format, encoding.InterlaceMethod, stream);
    WriteAnimationControl(animation, stream);
    WritePaletteChunks(format, stream);
    uint32_t sequence = 0;
    const bool hidden = animation.HiddenDefault.has_value();
    if (hidden) {
        WriteImageData(*animation.HiddenDefault, encoding, stream);
    } else {
        WriteFrameControl(animation.Frames.front(), sequence, stream);
        WriteImageData(animation.Frames.front().Picture, encoding, stream);
    }
    for (size_t i = hidden ? 0 : 1; i < animation.Frames.size(); ++i) {
        WriteFrameControl(animation.Frames[i], sequence, stream);
        WriteImageData(animation.Frames[i].Picture, encoding, stream, &sequence);
    }
    WriteChunk(stream, "IEND", nullptr, 0);
}

}  // namespace tavlo
