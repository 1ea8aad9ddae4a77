#include "gif/gif_frame.h"

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

#include "gif/frame_bitmap.h"
#include "gif/gif_image.h"
#include "gif/gif_stream.h"

namespace tavlo {

namespace {

constexpr uint8_t kLocalTableFlag = 0x80;
constexpr uint8_t kInterlacedFlag = 0x40;
constexpr uint8_t kTransparentFlag = 0x01;

}  // namespace

const Bitmap* GifFrame::FrameBitmap() {
    if (!bitmapTried_) {
        bitmapTried_ = true;
        auto bitmap = std::make_unique<Bitmap>();
        if (MakeFrameBitmap(*this, *bitmap)) bitmap_ = std::move(bitmap);
        if (Damaged && Owner) Owner->Damaged = true;
    }
    return bitmap_.get();
}

const GifPalette& GifFrame::Palette() const {
    return globalPalette_ ? *globalPalette_ : ownPalette_;
}

void GifFrame::SetPalette(GifPalette palette) {
    ownPalette_ = std::move(palette);
    globalPalette_ = nullptr;
}

void GifFrame::ReadContents(Stream& stream, const GifPalette& globalPalette) {
    TransparentIndex = -1;
    Data.clear();
    std::array<uint8_t, 9> descriptor{};
    stream.Read(descriptor.data(), descriptor.size());
    Left = Little16(&descriptor[0]);
    Top = Little16(&descriptor[2]);
    Width = Little16(&descriptor[4]);
    Height = Little16(&descriptor[6]);
    DescriptorFlags = descriptor[8];
    Interlaced = (DescriptorFlags & kInterlacedFlag) != 0;
    LocalPalette = (DescriptorFlags & kLocalTableFlag) != 0;
    if (LocalPalette) {
        ColorBits = uint8_t((DescriptorFlags & 7) + 1);
        ReadPalette(stream, 1 << ColorBits, ownPalette_);
        globalPalette_ = nullptr;
    } else {
        ownPalette_ = {};
        globalPalette_ = &globalPalette;
    }
    CopyDataBlocks(stream);
    ApplyGraphicControls();
}

void GifFrame::CopyDataBlocks(Stream& stream) {
    if (AtEnd(stream)) {
        Damaged = DataBrokenOff = true;
        return;
    }
    Data.push_back(ReadByte(stream));
    std::array<uint8_t, 255> block{};
    while (!AtEnd(stream)) {
        const uint8_t length = ReadByte(stream);
        if (length > stream.Remaining()) {
            Damaged = DataBrokenOff = true;
            return;
        }
        stream.Read(block.data(), length);
        Data.push_back(length);
        Data.insert(Data.end(), block.begin(), block.begin() + length);
        if (length == 0) return;
    }
}

// Later graphic control blocks override earlier ones, except that the delay
// keeps the longest one asked for.
void GifFrame::ApplyGraphicControls() {
    Delay = 0;
    DelayHundredths = 0;
    for (const GifExtension& extension : Extensions) {
        if (extension.Kind != GraphicControlExtension) continue;
        const uint8_t flags = extension.Fixed[1];
        const uint16_t hundredths = Little16(&extension.Fixed[2]);
        const int32_t index = extension.Fixed[4];
        if ((flags & kTransparentFlag) == 0) {
            TransparentColor = ColorNone;
        } else if (index < Palette().Count) {
            TransparentIndex = index;
            TransparentColor = Palette().Color(index);
            Transparent = true;
        }
        DelayHundredths = std::max(DelayHundredths, hundredths);
        Delay = uint16_t(std::max<uint32_t>(Delay, hundredths * 10u));
        Disposal = uint8_t((flags & 0x1C) >> 2);
    }
}

}  // namespace tavlo
