#include "gif/gif_image.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

#include "gif/gif_stream.h"
#include "platform/file_stream.h"

namespace tavlo {

namespace {

constexpr uint8_t kExtensionIntroducer = '!';
constexpr uint8_t kImageIntroducer = ',';
constexpr uint8_t kTrailer = ';';
constexpr uint8_t kGlobalTableFlag = 0x80;
constexpr uint16_t kMostLoops = 30000;

// Colour bits of a table with count entries; 0 for a count no table can have.
uint8_t ColorBitsOf(int32_t count) {
    for (uint8_t bits = 1; bits <= 8; ++bits)
        if (count == 1 << bits) return bits;
    return 0;
}

// After an image, padding zeros are passed over; an unknown byte quietly
// ends the block loop.
uint8_t NextIntroducer(Stream& stream) {
    if (AtEnd(stream)) return kTrailer;
    uint8_t byte = 0;
    do {
        byte = ReadByte(stream);
    } while (byte == 0 && !AtEnd(stream));
    const bool known = byte == kExtensionIntroducer || byte == kImageIntroducer || byte == kTrailer;
    return known ? byte : 0;
}

}  // namespace

void GifImage::Clear() {
    Comments.clear();
    AspectRatio = GlobalColorBits = ColorResolution = Version = 0;
    GlobalPalette = {};
    Frames.clear();
    CurrentFrame = -1;
    ScreenWidth = ScreenHeight = 0;
    BackgroundColor = ColorNone;
    BackgroundIndex = 0;
    Looping = false;
    LoopCount = LoopCountAsWritten = 1;
    Transparent = true;
    Damaged = BlocksDamaged = false;
}

bool GifImage::LoadFromFile(const std::string& path) {
    std::unique_ptr<FileStream> stream = FileStream::OpenRead(path);
    if (!stream) {
        Clear();
        return false;
    }
    return LoadFromStream(*stream);
}

bool GifImage::LoadFromStream(Stream& stream) {
    Clear();
    bool parsed = false;
    try {
        parsed = Parse(stream);
    } catch (const std::bad_alloc&) {
        parsed = false;
    }
    if (!parsed) Clear();
    return parsed;
}

GifFrame* GifImage::Frame(int32_t index) const {
    if (index < 0 || index >= FrameCount()) return nullptr;
    return Frames[size_t(index)].get();
}

const Bitmap* GifImage::CurrentBitmap() {
    if (Frames.empty()) return nullptr;
    GifFrame* frame = Frame(CurrentFrame);
    return (frame ? frame : Frames.front().get())->FrameBitmap();
}

bool GifImage::Parse(Stream& stream) {
    if (AtEnd(stream)) return true;
    if (!ReadHeader(stream)) return false;
    ReadScreen(stream);
    RunBlockLoop(stream, ReadByte(stream));
    if (!Frames.empty()) {
        CurrentFrame = 0;
        Frames.front()->FrameBitmap();
        Transparent = Frames.front()->Transparent;
    }
    return true;
}

bool GifImage::ReadHeader(Stream& stream) {
    std::array<char, 6> header{};
    stream.Read(header.data(), header.size());
    if (std::memcmp(header.data(), "GIF", 3) != 0) return false;
    if (std::memcmp(header.data() + 3, "87a", 3) == 0) Version = 1;
    if (std::memcmp(header.data() + 3, "89a", 3) == 0) Version = 2;
    return Version != 0;
}

void GifImage::ReadScreen(Stream& stream) {
    std::array<uint8_t, 7> screen{};
    stream.Read(screen.data(), screen.size());
    ScreenWidth = Little16(&screen[0]);
    ScreenHeight = Little16(&screen[2]);
    const uint8_t flags = screen[4];
    GlobalColorBits = uint8_t((flags & 7) + 1);
    ColorResolution = uint8_t(((flags & 0x70) >> 4) + 1);
    AspectRatio = screen[6];
    if ((flags & kGlobalTableFlag) == 0) return;
    ReadPalette(stream, 1 << GlobalColorBits, GlobalPalette);
    BackgroundIndex = screen[5] < GlobalPalette.Count ? screen[5] : 0;
    BackgroundColor = GlobalPalette.Color(BackgroundIndex);
}

void GifImage::RunBlockLoop(Stream& stream, uint8_t introducer) {
    int64_t previous = -1;
    while (introducer != 0 && introducer != kTrailer && !AtEnd(stream) &&
           int64_t(stream.Position()) != previous) {
        previous = int64_t(stream.Position());
        std::vector<GifExtension> pending = ReadExtensionRun(stream, introducer);
        if (introducer == kImageIntroducer) {
            ReadImage(stream, std::move(pending), introducer);
        } else if (Comments.empty() && !pending.empty()) {
            CollectComments(pending);
        } else if (introducer != 0 && introducer != kTrailer) {
            Damaged = BlocksDamaged = true;
            return;
        }
    }
}

// Reads a run of extensions. Graphic control and comment blocks wait for the
// next image; a plain text block takes the graphic control before it with it.
std::vector<GifExtension> GifImage::ReadExtensionRun(Stream& stream, uint8_t& introducer) {
    std::vector<GifExtension> pending;
    while (introducer == kExtensionIntroducer) {
        std::optional<GifExtension> extension = ReadExtension(stream, ReadByte(stream));
        if (extension) {
            if (extension->Kind == PlainTextExtension) pending.clear();
            if (extension->Kind == GraphicControlExtension || extension->Kind == CommentExtension) {
                pending.push_back(std::move(*extension));
            } else if (std::optional<uint16_t> loops = LoopCountOf(*extension)) {
                Looping = true;
                LoopCount = std::min(*loops, kMostLoops);
                LoopCountAsWritten = *loops;
            }
        }
        introducer = AtEnd(stream) ? kTrailer : ReadByte(stream);
    }
    return pending;
}

void GifImage::ReadImage(Stream& stream, std::vector<GifExtension> pending, uint8_t& introducer) {
    auto frame = std::make_unique<GifFrame>(this);
    frame->Index = FrameCount();
    if (GlobalPalette.Count > 0) frame->ColorBits = ColorBitsOf(GlobalPalette.Count);
    frame->Extensions = std::move(pending);
    // The run's vector grew by doubling; the frame keeps only what it holds.
    frame->Extensions.shrink_to_fit();
    frame->ReadContents(stream, GlobalPalette);
    Frames.push_back(std::move(frame));
    introducer = NextIntroducer(stream);
}

// Comments that no image follows belong to the file; blocks are kept apart
// by an empty line.
void GifImage::CollectComments(const std::vector<GifExtension>& pending) {
    for (const GifExtension& extension : pending) {
        if (extension.Kind != CommentExtension) continue;
        if (!Comments.empty()) Comments.push_back("\r\n\r\n");
        Comments.insert(Comments.end(), extension.SubBlocks.begin(), extension.SubBlocks.end());
    }
}

}  // namespace tavlo
