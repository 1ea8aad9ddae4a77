#include "png/codec/animation_reader.h"

#include <cstring>
#include <new>

#include "platform/big_endian.h"
#include "platform/stream.h"
#include "png/codec/raw_picture.h"
#include "png/codec/raw_rows.h"

namespace tavlo {

namespace {

constexpr uint32_t kAnimationControlBytes = 8;
constexpr uint32_t kFrameControlBytes = 26;

bool IsNamed(const FileChunk& chunk, const char* name) {
    return std::memcmp(chunk.Name.data(), name, 4) == 0;
}

// A frame control's fields, before its picture is read.
struct FrameControl {
    uint32_t Width = 0;
    uint32_t Height = 0;
    AnimationFrame Frame;
};

class AnimationReader {
  public:
    AnimationReader(Stream& stream, const Limits& limits, std::vector<FileChunk>* chunks)
        : stream_(stream),
          limits_(limits),
          chunks_(chunks ? *chunks : ownChunks_),
          reader_(stream, limits, &chunks_),
          bytesLeft_(limits.PictureBytes) {}

    PngErrorCode Read() {
        if (reader_.Open() != NoError) return reader_.Error();
        animation_.Width = reader_.Format().Width;
        animation_.Height = reader_.Format().Height;
        std::optional<FrameControl> first;
        if (const PngErrorCode fault = ReadControlsBeforeImageData(first); fault != NoError)
            return fault;
        if (const PngErrorCode fault = ReadDefaultImage(first); fault != NoError) return fault;
        return ReadFrames();
    }

    Animation& Result() { return animation_; }

  private:
    // The walker handed back the chunks before the image data, the animation
    // control and the first frame's control among them.
    PngErrorCode ReadControlsBeforeImageData(std::optional<FrameControl>& first) {
        bool animationControl = false;
        for (const FileChunk& chunk : chunks_) {
            if (IsNamed(chunk, "acTL")) {
                if (animationControl || chunk.Data.size() != kAnimationControlBytes)
                    return InvalidAnimation;
                animationControl = true;
                declaredFrames_ = ReadBigEndian32(chunk.Data.data());
                animation_.Plays = ReadBigEndian32(chunk.Data.data() + 4);
            } else if (IsNamed(chunk, "fcTL")) {
                // A frame control needs the animation control before it.
                if (first || !animationControl) return InvalidAnimation;
                first.emplace();
                if (const PngErrorCode fault = ParseFrameControl(chunk.Data, *first);
                    fault != NoError)
                    return fault;
            } else if (IsNamed(chunk, "fdAT")) {
                // Frame data belongs to a frame after the default image.
                return InvalidAnimation;
            }
        }
        if (!animationControl || declaredFrames_ == 0) return InvalidAnimation;
        // The default image that is the first frame fills the canvas.
        if (first && (first->Width != animation_.Width || first->Height != animation_.Height ||
                      first->Frame.X != 0 || first->Frame.Y != 0)) {
            return InvalidAnimation;
        }
        return NoError;
    }

    PngErrorCode ParseFrameControl(const std::vector<uint8_t>& data, FrameControl& control) {
        if (data.size() != kFrameControlBytes) return InvalidAnimation;
        const uint8_t* d = data.data();
        if (ReadBigEndian32(d) != sequence_++) return InvalidAnimation;
        control.Width = ReadBigEndian32(d + 4);
        control.Height = ReadBigEndian32(d + 8);
        AnimationFrame& f = control.Frame;
        f.X = ReadBigEndian32(d + 12);
        f.Y = ReadBigEndian32(d + 16);
        f.DelayNumerator = uint16_t(d[20] << 8 | d[21]);
        f.DelayDenominator = uint16_t(d[22] << 8 | d[23]);
        if (d[24] > uint8_t(FrameDispose::Previous) || d[25] > uint8_t(FrameBlend::Over))
            return InvalidAnimation;
        f.Dispose = FrameDispose(d[24]);
        f.Blend = FrameBlend(d[25]);
        const bool inside = control.Width > 0 && control.Height > 0 &&
                            uint64_t(f.X) + control.Width <= animation_.Width &&
                            uint64_t(f.Y) + control.Height <= animation_.Height;
        return inside ? NoError : InvalidAnimation;
    }

    // Reads the rows the reader is about to hand out into a picture of the
    // header's format at this size, within what is left of the limits.
    PngErrorCode ReadPicture(uint32_t width, uint32_t height, RawPicture& picture) {
        picture.Format = reader_.Format();
        picture.Format.Width = width;
        picture.Format.Height = height;
        // Every frame holds its own copy of the format besides its rows.
        const uint64_t overhead = sizeof(AnimationFrame) + picture.Format.Palette.size() +
                                  picture.Format.Transparency.size();
        if (overhead > bytesLeft_) return SizeExceedsRange;
        Limits limits = limits_;
        limits.PictureBytes = bytesLeft_ - overhead;
        if (const PngErrorCode fault = ReadPictureRows(reader_, stream_, limits, picture);
            fault != NoError)
            return fault;
        bytesLeft_ -= overhead + picture.Rows.size();
        return reader_.FinishImageData();
    }

    PngErrorCode ReadDefaultImage(std::optional<FrameControl>& first) {
        RawPicture picture;
        if (const PngErrorCode fault = ReadPicture(animation_.Width, animation_.Height, picture);
            fault != NoError)
            return fault;
        if (!first) {
            animation_.HiddenDefault = std::move(picture);
            return NoError;
        }
        first->Frame.Picture = std::move(picture);
        animation_.Frames.push_back(std::move(first->Frame));
        return NoError;
    }

    PngErrorCode ReadFrames() {
        ChunkWalker& walker = reader_.Walker();
        std::optional<FrameControl> pending;
        // Empty or trailing "IDAT" chunks may still follow the default
        // image's data, but none after any other chunk.
        bool inImageData = true;
        for (;;) {
            if (const PngErrorCode fault = walker.NextChunk(); fault != NoError) return fault;
            PngErrorCode fault = NoError;
            if (walker.Is("IDAT") && inImageData) {
                fault = reader_.PassOverChunk();
            } else if (walker.Is("IDAT") || walker.Is("PLTE")) {
                // A still's reader passes over these after its picture, as
                // libpng does. Among an animation's chunks PNG counts them as
                // out of order, an error on which readers stop the animation:
                // the frames a rewrite would keep would not play there.
                fault = InvalidAnimation;
            } else if (walker.Is("fcTL")) {
                fault = pending ? InvalidAnimation : ReadFrameControl(pending);
            } else if (walker.Is("fdAT")) {
                fault = pending ? ReadFrame(*pending) : InvalidAnimation;
                pending.reset();
            } else {
                const bool end = walker.Is("IEND");
                fault = reader_.PassOverChunk();
                if (end && fault == NoError) break;
            }
            if (fault != NoError) return fault;
            inImageData = inImageData && walker.Is("IDAT");
        }
        if (pending || animation_.Frames.size() != declaredFrames_) return InvalidAnimation;
        return NoError;
    }

    PngErrorCode ReadFrameControl(std::optional<FrameControl>& pending) {
        // More frames than the animation control counts are damage already,
        // before any of them costs memory.
        if (animation_.Frames.size() >= declaredFrames_) return InvalidAnimation;
        std::vector<uint8_t> data;
        if (const PngErrorCode fault = reader_.Walker().ReadData(data); fault != NoError)
            return fault;
        pending.emplace();
        return ParseFrameControl(data, *pending);
    }

    PngErrorCode ReadFrame(FrameControl& control) {
        if (const PngErrorCode fault = reader_.StartFrame(control.Width, control.Height, sequence_);
            fault != NoError)
            return fault;
        if (const PngErrorCode fault =
                ReadPicture(control.Width, control.Height, control.Frame.Picture);
            fault != NoError)
            return fault;
        animation_.Frames.push_back(std::move(control.Frame));
        return NoError;
    }

    Stream& stream_;
    Limits limits_;
    std::vector<FileChunk> ownChunks_;
    std::vector<FileChunk>& chunks_;
    RawRowReader reader_;
    uint64_t bytesLeft_;
    uint32_t declaredFrames_ = 0;
    // The sequence number the next frame control or frame data chunk must have.
    uint32_t sequence_ = 0;
    Animation animation_;
};

}  // namespace

bool HoldsAnimation(Stream& stream) {
    ChunkWalker walker(stream, Leniency::Forgiving, Limits{}, false);
    if (walker.ReadSignature() != NoError) return false;
    while (walker.NextChunk() == NoError) {
        if (walker.Is("acTL")) return true;
        if (walker.Is("IDAT") || walker.Is("IEND")) return false;
        walker.SkipChunk();
    }
    return false;
}

std::optional<Animation> ReadAnimation(Stream& stream, PngErrorCode& error, const Limits& limits,
                                       std::vector<FileChunk>* chunks) {
    try {
        AnimationReader reader(stream, limits, chunks);
        if ((error = reader.Read()) != NoError) return std::nullopt;
        return std::move(reader.Result());
    } catch (const std::bad_alloc&) {
        error = SizeExceedsRange;
        return std::nullopt;
    }
}

}  // namespace tavlo
