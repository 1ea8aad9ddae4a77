#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace tavlo {

// Takes variable-width codes, least significant bit first, from GIF data
// sub-blocks. It holds at most the unread tail of one sub-block (up to 3
// bytes) and the next sub-block, so it never needs more than a fixed buffer.
class LzwBitReader {
  public:
    // blocks: the sub-blocks with their length bytes, as stored in the file.
    explicit LzwBitReader(std::span<const uint8_t> blocks) : blocks_(blocks) {}

    void SetWidth(uint32_t width) {
        width_ = width;
        mask_ = (1u << width) - 1;
    }
    uint32_t Width() const { return width_; }

    // False when the data has no bits left for a whole code.
    bool ReadCode(uint16_t& code);

  private:
    void Refill();

    std::span<const uint8_t> blocks_;
    size_t next_ = 0;
    std::array<uint8_t, 260> buffer_{};
    uint32_t bitPosition_ = 0;
    uint32_t bitsHeld_ = 0;
    uint32_t width_ = 0;
    uint32_t mask_ = 0;
};

}  // namespace tavlo
