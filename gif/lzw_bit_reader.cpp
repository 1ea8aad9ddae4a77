#include "gif/lzw_bit_reader.h"

#include <algorithm>
#include <cstring>

namespace tavlo {

void LzwBitReader::Refill() {
    // Keep the bytes not yet used up at the front; a code is at most 12 bits,
    // so no more than 3 of them can still matter.
    const uint32_t used = bitPosition_ / 8;
    std::memmove(buffer_.data(), buffer_.data() + used, 3);
    bitPosition_ &= 7;
    bitsHeld_ -= 8 * used;

    const size_t length = blocks_[next_++];
    const size_t got = std::min(length, blocks_.size() - next_);
    std::memcpy(buffer_.data() + bitsHeld_ / 8, blocks_.data() + next_, got);
    next_ += got;
    bitsHeld_ += uint32_t(8 * got);
}

bool LzwBitReader::ReadCode(uint16_t& code) {
    while (bitPosition_ + width_ > bitsHeld_ && next_ < blocks_.size()) Refill();
    if (bitPosition_ + width_ > bitsHeld_) return false;
    const uint32_t at = bitPosition_ / 8;
    uint32_t raw = buffer_[at] | uint32_t(buffer_[at + 1]) << 8;
    if (width_ > 8) raw |= uint32_t(buffer_[at + 2]) << 16;
    code = uint16_t((raw >> (bitPosition_ & 7)) & mask_);
    bitPosition_ += width_;
    return true;
}

}  // namespace tavlo
