#include "gif/gif_extension.h"

#include <algorithm>
#include <cstring>

#include "gif/gif_stream.h"

namespace tavlo {

namespace {

constexpr uint8_t kGraphicControlLabel = 0xF9;
constexpr uint8_t kPlainTextLabel = 0x01;
constexpr uint8_t kApplicationLabel = 0xFF;
constexpr uint8_t kCommentLabel = 0xFE;

// How a sub-block is kept: comments and plain text are text and end at a
// zero byte; an application's data is binary (a loop count of 0 is two zero
// bytes) and is kept whole.
enum class SubBlockData { Text, Binary };

// Reads sub-blocks up to the zero-length terminator or the end of the stream;
// items, when given, receives each non-empty one.
void ReadSubBlocks(Stream& stream, std::vector<std::string>* items, SubBlockData data) {
    std::array<char, 255> block{};
    while (!AtEnd(stream)) {
        const uint8_t length = ReadByte(stream);
        if (length == 0) return;
        const size_t got = stream.Read(block.data(), length);
        const size_t kept = data == SubBlockData::Text ? strnlen(block.data(), got) : got;
        if (items) items->emplace_back(block.data(), kept);
    }
}

}  // namespace

std::optional<GifExtension> ReadExtension(Stream& stream, uint8_t label) {
    GifExtension extension;
    size_t fixedBytes = 0;
    switch (label) {
        case kGraphicControlLabel:
            extension.Kind = GraphicControlExtension;
            fixedBytes = 6;
            break;
        case kPlainTextLabel:
            extension.Kind = PlainTextExtension;
            fixedBytes = 13;
            break;
        case kApplicationLabel:
            extension.Kind = ApplicationExtension;
            fixedBytes = 12;
            break;
        case kCommentLabel: extension.Kind = CommentExtension; break;
        default: ReadSubBlocks(stream, nullptr, SubBlockData::Binary); return std::nullopt;
    }
    stream.Read(extension.Fixed.data(), fixedBytes);
    if (extension.Kind != GraphicControlExtension) {
        ReadSubBlocks(
            stream, &extension.SubBlocks,
            extension.Kind == ApplicationExtension ? SubBlockData::Binary : SubBlockData::Text);
        // Extensions wait for their image and stay with it; spare room left
        // by the vector's growth would double what each sub-block costs.
        extension.SubBlocks.shrink_to_fit();
    }
    return extension;
}

std::optional<uint16_t> LoopCountOf(const GifExtension& extension) {
    static const char kNetscape[] = "NETSCAPE2.0";
    if (extension.Kind != ApplicationExtension) return std::nullopt;
    const size_t compared = std::min<size_t>(extension.Fixed[0], 11);
    if (std::memcmp(extension.Fixed.data() + 1, kNetscape, compared) != 0) return std::nullopt;
    if (extension.SubBlocks.empty()) return std::nullopt;
    const std::string& first = extension.SubBlocks.front();
    if (first.size() < 3 || first[0] != 1) return std::nullopt;
    return uint16_t(uint8_t(first[1]) | uint8_t(first[2]) << 8);
}

}  // namespace tavlo
