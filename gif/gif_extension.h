#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavlo {

class Stream;

enum GifExtensionKind : uint8_t {
    GraphicControlExtension = 0,
    PlainTextExtension = 1,
    ApplicationExtension = 2,
    CommentExtension = 3,
};

// One extension block of a GIF file.
struct GifExtension {
    uint8_t Kind = GraphicControlExtension;
    // One item per non-empty data sub-block: for comments and plain text
    // its text, cut at its first zero byte; for an application its bytes.
    std::vector<std::string> SubBlocks;
    // What followed the label: block size and the block's fixed fields.
    std::array<uint8_t, 13> Fixed{};
};

// Reads the extension whose label has just been read, with its sub-blocks.
// A label we do not know yields nothing; its sub-blocks are passed over.
std::optional<GifExtension> ReadExtension(Stream& stream, uint8_t label);

// The loop count an application extension asks for, as the file writes it,
// when it is the "NETSCAPE2.0" looping block.
std::optional<uint16_t> LoopCountOf(const GifExtension& extension);

}  // namespace tavlo
