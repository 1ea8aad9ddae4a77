#include "gif/lzw_decoder.h"

#include <algorithm>
#include <array>

#include "gif/lzw_bit_reader.h"
#include "gif/pixel_writer.h"

namespace tavlo {

namespace {

constexpr uint32_t kTableSize = 4096;
constexpr uint32_t kWidestCode = 12;
// A chain longer than this can only come from a table that refers to itself.
constexpr uint32_t kLongestChain = 4096;

class LzwDecoder {
  public:
    LzwDecoder(std::span<const uint8_t> blocks, uint8_t minCodeSize, uint8_t colorBits,
               PixelWriter& writer)
        : reader_(blocks),
          writer_(writer),
          clearCode_(uint16_t(1u << minCodeSize)),
          endCode_(uint16_t(clearCode_ + 1)),
          firstFree_(uint16_t(clearCode_ + 2)),
          initialWidth_(minCodeSize + 1u),
          literalMask_(uint16_t((1u << colorBits) - 1)),
          // A colour table may hold more colours than the codes can name: the
          // codes from the clear code on are the table's, whatever its size.
          lastLiteral_(std::min<uint16_t>(literalMask_, uint16_t(clearCode_ - 1))),
          // Without a colour table every literal is black alike.
          lastColour_(colorBits > 0 ? lastLiteral_ : uint16_t(clearCode_ - 1)) {
        StartTable();
    }

    // Running out of data ends the picture where it stands, like an end code.
    LzwOutcome Run() {
        uint16_t code = 0;
        if (!reader_.ReadCode(code)) return outcome_;
        while (code != endCode_ && !writer_.Complete()) {
            if (code == clearCode_) {
                StartTable();
                if (!reader_.ReadCode(code)) return outcome_;
                // Encoders may send clear codes back to back, or clear just
                // before the end; both must be seen again, not taken as values.
                if (code == clearCode_ || code == endCode_) continue;
                // Any other code after a clear code is a literal, whatever its
                // value: the table holds no string yet.
                if (code > lastColour_) outcome_.InvalidCode = true;
                oldCode_ = code;
                firstValue_ = code & literalMask_;
                writer_.Write(uint8_t(firstValue_));
                written_ = true;
            } else if (!ExpandAndWrite(code)) {
                outcome_.Damaged = true;
                return outcome_;
            }
            if (!reader_.ReadCode(code)) return outcome_;
        }
        return outcome_;
    }

  private:
    void StartTable() {
        reader_.SetWidth(initialWidth_);
        limit_ = 1u << initialWidth_;
        nextCode_ = firstFree_;
        full_ = false;
    }

    // Writes the string of a code; false when its chain never ends.
    bool ExpandAndWrite(uint16_t code) {
        const uint16_t inputCode = code;
        if (code > nextCode_ || (code == nextCode_ && !written_) ||
            (code > lastColour_ && code < clearCode_)) {
            outcome_.InvalidCode = true;
        }
        count_ = 0;
        // A code not yet defined (or beyond) stands for the previous string
        // followed by that string's first value.
        if (code >= nextCode_) {
            stack_[count_++] = firstValue_;
            code = oldCode_;
        }
        while (code > lastLiteral_) {
            if (count_ > kLongestChain) return false;
            stack_[count_++] = suffix_[code];
            code = prefix_[code];
        }
        firstValue_ = code & literalMask_;
        stack_[count_++] = firstValue_;
        while (count_ > 0) writer_.Write(uint8_t(stack_[--count_]));
        written_ = true;
        if (!full_) AddEntry();
        oldCode_ = inputCode;
        return true;
    }

    void AddEntry() {
        prefix_[nextCode_] = oldCode_;
        suffix_[nextCode_] = firstValue_;
        ++nextCode_;
        if (nextCode_ < limit_) return;
        if (reader_.Width() >= kWidestCode) {
            full_ = true;
            return;
        }
        reader_.SetWidth(reader_.Width() + 1);
        limit_ <<= 1;
    }

    LzwBitReader reader_;
    PixelWriter& writer_;
    const uint16_t clearCode_;
    const uint16_t endCode_;
    const uint16_t firstFree_;
    const uint32_t initialWidth_;
    const uint16_t literalMask_;
    const uint16_t lastLiteral_;
    const uint16_t lastColour_;
    uint32_t limit_ = 0;
    uint16_t nextCode_ = 0;
    uint16_t oldCode_ = 0;
    uint16_t firstValue_ = 0;
    bool full_ = false;
    // A string has been written, which a code equal to the next one extends.
    bool written_ = false;
    LzwOutcome outcome_;
    std::array<uint16_t, kTableSize> prefix_{};
    std::array<uint16_t, kTableSize> suffix_{};
    // Room for the longest chain plus the two values pushed around it.
    std::array<uint16_t, kLongestChain + 2> stack_{};
    uint32_t count_ = 0;
};

}  // namespace

LzwOutcome DecodeLzw(std::span<const uint8_t> data, uint8_t colorBits, PixelWriter& writer,
                     MinCodeSizes sizes) {
    const uint8_t largest = sizes == MinCodeSizes::UpToEleven ? 11 : 9;
    if (data.empty() || data[0] < 2 || data[0] > largest) return {true, false};
    LzwDecoder decoder(data.subspan(1), data[0], colorBits > 8 ? 8 : colorBits, writer);
    return decoder.Run();
}

}  // namespace tavlo
