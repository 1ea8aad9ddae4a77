#include "app/rewrite/gif_animation.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>

#include "gif/frame_bitmap.h"
#include "gif/gif_image.h"
#include "platform/bitmap.h"
#include "platform/memory_limits.h"

namespace tavlo {

namespace {

constexpr uint8_t kColourTypeRgba = 6;
constexpr uint64_t kRgbaBytes = 4;
constexpr uint8_t kGif87a = 1;

// What happens to an image's region before the next image is drawn. The
// file says 0 (nothing said) or 1 to keep it, 2 to restore the background,
// 3 to restore what was there before; browsers read 4 as 3 as well, since
// encoders have written it for that, and keep the image for the undefined
// 5 to 7. Browsers restore the background as transparent, whatever colour
// the background index names.
enum class Disposal { Keep, Background, Previous };

Disposal DisposalOf(const GifFrame& frame) {
    switch (frame.Disposal) {
        case 2: return Disposal::Background;
        case 3:
        case 4: return Disposal::Previous;
        default: return Disposal::Keep;
    }
}

bool HasTransparentIndex(const GifFrame& frame) {
    return frame.TransparentIndex >= 0 && frame.TransparentColor != ColorNone;
}

// The colour index of a pixel of an indexed bitmap (1, 4 or 8 bits per
// pixel, the leftmost pixel in the highest bits).
uint8_t IndexAt(const Bitmap& indexed, uint32_t x, uint32_t y) {
    const uint32_t bits = indexed.BitsPerPixel();
    const uint8_t byte = indexed.Row(int32_t(y))[x * bits / 8];
    const uint32_t shift = 8 - bits - x * bits % 8;
    return uint8_t((byte >> shift) & ((1u << bits) - 1));
}

// The part of the canvas an image covers; an image reaching past the canvas
// is cut at its edges.
struct Region {
    uint32_t X = 0;
    uint32_t Y = 0;
    uint32_t Width = 0;
    uint32_t Height = 0;
};

Region RegionOf(const GifFrame& frame, uint32_t canvasWidth, uint32_t canvasHeight) {
    Region region;
    region.X = std::min(uint32_t(frame.Left), canvasWidth);
    region.Y = std::min(uint32_t(frame.Top), canvasHeight);
    region.Width = std::min(uint32_t(frame.Width), canvasWidth - region.X);
    region.Height = std::min(uint32_t(frame.Height), canvasHeight - region.Y);
    return region;
}

// The logical screen, at whose edges browsers and the GIF test suites cut
// every image, the first one too. A screen without area (0 x 0 is common)
// would cut away everything: it grows to hold the whole first image instead.
struct CanvasSize {
    uint32_t Width = 0;
    uint32_t Height = 0;
};

CanvasSize CanvasSizeOf(const GifImage& gif) {
    if (gif.ScreenWidth > 0 && gif.ScreenHeight > 0)
        return {uint32_t(gif.ScreenWidth), uint32_t(gif.ScreenHeight)};
    const GifFrame& first = *gif.Frames.front();
    return {uint32_t(std::max(gif.ScreenWidth, first.Left + first.Width)),
            uint32_t(std::max(gif.ScreenHeight, first.Top + first.Height))};
}

// Composing decodes every image, one at a time, and holds the canvas, the
// part kept for a restore and the frames asked for: a small file can ask for
// any number of large images, so all of it together may hold no more than
// one picture may. Each image is counted at a byte a pixel, its most.
bool WithinLimits(const GifImage& gif, CanvasSize size, uint64_t framesKept) {
    const uint64_t limit = MaxPictureBytes();
    if (!BitmapSizeAllowed(size.Width, size.Height, 32)) return false;
    const uint64_t frameBytes =
        uint64_t(size.Width) * size.Height * kRgbaBytes + sizeof(AnimationFrame);
    if (framesKept + 2 > limit / frameBytes) return false;
    uint64_t total = (framesKept + 2) * frameBytes;
    for (const auto& frame : gif.Frames) {
        total += uint64_t(frame->Width) * uint64_t(frame->Height);
        if (total > limit) return false;
    }
    return true;
}

// The logical screen as a browser paints it, image after image. It starts
// transparent, and stays so wherever no image covers it.
class GifCanvas {
  public:
    explicit GifCanvas(CanvasSize size) {
        canvas_.Format.Width = size.Width;
        canvas_.Format.Height = size.Height;
        canvas_.Format.BitDepth = 8;
        canvas_.Format.ColourType = kColourTypeRgba;
        canvas_.Rows.resize(canvas_.RowBytes() * size.Height);
    }

    // Draws the image over what the images before it left; false when it
    // cannot be decoded. Tells whether its data turned out damaged.
    bool Draw(const GifFrame& frame, bool& damaged) {
        drawn_ = RegionOf(frame, canvas_.Format.Width, canvas_.Format.Height);
        disposal_ = DisposalOf(frame);
        if (disposal_ == Disposal::Previous) KeepRegion();
        // The window's decode of the first image, made as the file was read,
        // marks damage of its own; here the file's damage counts, and what
        // the decode below finds.
        damaged = frame.DataBrokenOff;
        if (frame.Width == 0 || frame.Height == 0) return true;
        Bitmap indexed;
        bool dataDamaged = false;
        if (!MakeIndexedFrameBitmap(frame, FrameReading::Browsers, indexed, dataDamaged))
            return false;
        damaged = damaged || dataDamaged;
        Paint(frame, indexed);
        return true;
    }

    // Clears or restores the region of the image drawn last, as it asks.
    void Dispose() {
        if (disposal_ == Disposal::Keep) return;
        for (uint32_t y = 0; y < drawn_.Height; ++y) {
            uint8_t* row = RegionRow(y);
            const size_t bytes = drawn_.Width * kRgbaBytes;
            if (disposal_ == Disposal::Background)
                std::memset(row, 0, bytes);
            else
                std::memcpy(row, kept_.data() + y * bytes, bytes);
        }
    }

    const RawPicture& Picture() const { return canvas_; }

  private:
    uint8_t* RegionRow(uint32_t y) { return canvas_.Row(drawn_.Y + y) + drawn_.X * kRgbaBytes; }

    void KeepRegion() {
        const size_t bytes = drawn_.Width * kRgbaBytes;
        kept_.resize(bytes * drawn_.Height);
        for (uint32_t y = 0; y < drawn_.Height; ++y)
            std::memcpy(kept_.data() + y * bytes, RegionRow(y), bytes);
    }

    // A pixel of the transparent index leaves the canvas as it is; where
    // the canvas shows nothing yet, it takes the colour the file gives it,
    // with alpha 0: nothing to see, and a single image keeps all its colours.
    void Paint(const GifFrame& frame, const Bitmap& indexed) {
        const int32_t transparent = HasTransparentIndex(frame) ? frame.TransparentIndex : -1;
        const std::array<RgbQuad, 256>& colours = indexed.Colors();
        for (uint32_t y = 0; y < drawn_.Height; ++y) {
            uint8_t* to = RegionRow(y);
            for (uint32_t x = 0; x < drawn_.Width; ++x, to += kRgbaBytes) {
                const uint8_t index = IndexAt(indexed, x, y);
                const bool see = index != transparent;
                if (!see && to[3] != 0) continue;
                const RgbQuad& colour = colours[index];
                to[0] = colour.Red;
                to[1] = colour.Green;
                to[2] = colour.Blue;
                to[3] = see ? 255 : 0;
            }
        }
    }

    RawPicture canvas_;
    Region drawn_;
    Disposal disposal_ = Disposal::Keep;
    std::vector<uint8_t> kept_;
};

// The canvas once each image is drawn, in file order.
using FrameShown = std::function<void(const RawPicture& canvas, const GifFrame& frame)>;

// Draws every image as a browser does; nothing when all went well, else why not.
std::optional<RewriteOutcome> ComposeFrames(GifImage& gif, uint64_t framesKept,
                                            const FrameShown& shown) {
    if (gif.Frames.empty()) return RewriteOutcome::NotAPicture;
    const CanvasSize size = CanvasSizeOf(gif);
    if (size.Width == 0 || size.Height == 0) return RewriteOutcome::NotAPicture;
    if (!WithinLimits(gif, size, framesKept)) return RewriteOutcome::OutOfMemory;
    GifCanvas canvas(size);
    for (size_t i = 0; i < gif.Frames.size(); ++i) {
        if (i > 0) canvas.Dispose();
        bool damaged = false;
        if (!canvas.Draw(*gif.Frames[i], damaged))
            return i == 0 ? RewriteOutcome::NotAPicture : RewriteOutcome::Damaged;
        if (damaged) return RewriteOutcome::Damaged;
        shown(canvas.Picture(), *gif.Frames[i]);
    }
    if (gif.BlocksDamaged) return RewriteOutcome::Damaged;
    return std::nullopt;
}

// The rectangle in which two pictures of the canvas differ; a single pixel
// when they do not, as a frame holds one at least.
Region ChangedRegion(const RawPicture& before, const RawPicture& after) {
    const uint32_t width = after.Format.Width;
    const auto same = [](const uint8_t* was, const uint8_t* is, uint32_t x) {
        return std::memcmp(was + x * kRgbaBytes, is + x * kRgbaBytes, kRgbaBytes) == 0;
    };
    uint32_t left = width, right = 0, top = 0, bottom = 0;
    for (uint32_t y = 0; y < after.Format.Height; ++y) {
        const uint8_t* was = before.Row(y);
        const uint8_t* is = after.Row(y);
        if (std::memcmp(was, is, width * kRgbaBytes) == 0) continue;
        if (bottom == 0) top = y;
        bottom = y + 1;
        uint32_t first = 0;
        while (same(was, is, first)) ++first;
        uint32_t end = width;
        while (same(was, is, end - 1)) --end;
        left = std::min(left, first);
        right = std::max(right, end);
    }
    if (bottom == 0) return {0, 0, 1, 1};
    return {left, top, right - left, bottom - top};
}

RawPicture PartOf(const RawPicture& canvas, const Region& region) {
    RawPicture part;
    part.Format = canvas.Format;
    part.Format.Width = region.Width;
    part.Format.Height = region.Height;
    part.Rows.resize(part.RowBytes() * region.Height);
    for (uint32_t y = 0; y < region.Height; ++y) {
        std::memcpy(part.Row(y), canvas.Row(region.Y + y) + region.X * kRgbaBytes,
                    region.Width * kRgbaBytes);
    }
    return part;
}

// Most images of an animated GIF change a small part of the screen: each
// frame after the first keeps only the rectangle that changed since the
// frame before it, which stays shown (disposed None) under it, the rectangle
// replacing what it covers (blended Source), so that the canvas shows
// exactly what it did. The rectangle is never larger than the whole
// canvas's frame. Last frame first, so that the one before is whole still.
void KeepOnlyChanges(std::vector<AnimationFrame>& frames) {
    for (size_t i = frames.size(); i-- > 1;) {
        const Region changed = ChangedRegion(frames[i - 1].Picture, frames[i].Picture);
        frames[i].Picture = PartOf(frames[i].Picture, changed);
        frames[i].X = changed.X;
        frames[i].Y = changed.Y;
    }
}

// No looping block plays the animation once; a count of 0 loops for ever;
// browsers play a count of n one time more than n, once and then n repeats,
// up to the largest count the block can hold (65535, so 65536 plays), which
// the 32 bits of an animated PNG file's count hold too. The count the window
// keeps stops at 30000 and would cut the plays short.
uint32_t PlaysOf(const GifImage& gif) {
    if (!gif.Looping) return 1;
    return gif.LoopCountAsWritten == 0 ? 0 : uint32_t(gif.LoopCountAsWritten) + 1;
}

}  // namespace

bool IsAnimatedGif(const GifImage& gif) {
    if (gif.Frames.size() < 2) return false;
    return gif.Version == kGif87a || gif.Looping ||
           std::any_of(gif.Frames.begin(), gif.Frames.end(),
                       [](const auto& frame) { return frame->DelayHundredths > 0; });
}

ComposedGif ComposeGifAnimation(GifImage& gif) {
    Animation animation;
    const std::optional<RewriteOutcome> refusal =
        ComposeFrames(gif, gif.Frames.size(), [&](const RawPicture& canvas, const GifFrame& frame) {
            AnimationFrame shown;
            shown.Picture = canvas;
            // The file's own delay: browsers and most viewers show a delay
            // of 0 or 1 hundredth as 10 hundredths, which is for whoever
            // plays the animation to do.
            shown.DelayNumerator = frame.DelayHundredths;
            shown.DelayDenominator = 100;
            animation.Frames.push_back(std::move(shown));
        });
    if (refusal) return {std::nullopt, *refusal};
    animation.Width = animation.Frames.front().Picture.Format.Width;
    animation.Height = animation.Frames.front().Picture.Format.Height;
    KeepOnlyChanges(animation.Frames);
    animation.Plays = PlaysOf(gif);
    return {std::move(animation)};
}

SourcePicture ComposeGifStill(GifImage& gif) {
    std::optional<RawPicture> still;
    const std::optional<RewriteOutcome> refusal =
        ComposeFrames(gif, 1, [&](const RawPicture& canvas, const GifFrame& frame) {
            if (&frame == gif.Frames.back().get()) still = canvas;
        });
    if (refusal) return {std::nullopt, *refusal};
    return {std::move(still)};
}

}  // namespace tavlo
