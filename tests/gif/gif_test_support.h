#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tavlo::test {

// Packs codes least significant bit first, the way GIF image data holds them.
class CodePacker {
  public:
    void Add(uint32_t code, uint32_t width) {
        for (uint32_t i = 0; i < width; ++i, ++bit_) {
            if (bit_ % 8 == 0) bytes_.push_back(0);
            if (code >> i & 1) bytes_.back() |= uint8_t(1 << (bit_ % 8));
        }
    }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

  private:
    std::vector<uint8_t> bytes_;
    uint32_t bit_ = 0;
};

// Image data as stored: minimum code size, sub-blocks of up to 255 bytes, terminator.
inline std::vector<uint8_t> ImageData(uint8_t minCodeSize, const std::vector<uint8_t>& codes) {
    std::vector<uint8_t> data{minCodeSize};
    for (size_t at = 0; at < codes.size(); at += 255) {
        const size_t length = std::min<size_t>(255, codes.size() - at);
        data.push_back(uint8_t(length));
        data.insert(data.end(), codes.begin() + long(at), codes.begin() + long(at + length));
    }
    data.push_back(0);
    return data;
}

// Compresses values (each below 2^minCodeSize) as a GIF encoder does that
// sends one clear code at the start and never again: once the table holds
// 4096 codes it stops adding entries and goes on with 12-bit codes.
inline std::vector<uint8_t> LzwWithoutLaterClears(uint8_t minCodeSize,
                                                  const std::vector<uint8_t>& values) {
    const uint32_t clear = 1u << minCodeSize;
    uint32_t next = clear + 2, width = minCodeSize + 1u;
    std::map<std::pair<uint32_t, uint8_t>, uint32_t> table;
    CodePacker codes;
    // The decoder adds each entry one code later than the encoder does, so
    // the width grows one code later here too.
    auto emit = [&](uint32_t code) {
        codes.Add(code, width);
        if (next >= 1u << width && width < 12) ++width;
    };
    codes.Add(clear, width);
    uint32_t prefix = values.front();
    for (size_t i = 1; i < values.size(); ++i) {
        const auto found = table.find({prefix, values[i]});
        if (found != table.end()) {
            prefix = found->second;
            continue;
        }
        emit(prefix);
        if (next < 4096) table[{prefix, values[i]}] = next++;
        prefix = values[i];
    }
    emit(prefix);
    codes.Add(clear + 1, width);
    return ImageData(minCodeSize, codes.Bytes());
}

// Builds GIF files block by block.
class GifBuilder {
  public:
    GifBuilder& Raw(std::initializer_list<uint8_t> bytes) {
        bytes_.insert(bytes_.end(), bytes);
        return *this;
    }
    GifBuilder& Raw(const std::vector<uint8_t>& bytes) {
        bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
        return *this;
    }
    GifBuilder& Text(const std::string& text) {
        bytes_.insert(bytes_.end(), text.begin(), text.end());
        return *this;
    }
    GifBuilder& Word(uint16_t value) { return Raw({uint8_t(value), uint8_t(value >> 8)}); }

    // Header and logical screen; a global table of 2^colorBits entries when colorBits > 0.
    GifBuilder& Screen(const char* version, uint16_t width, uint16_t height, uint8_t colorBits,
                       uint8_t background = 0) {
        Text("GIF").Text(version).Word(width).Word(height);
        Raw({uint8_t(colorBits ? 0x80 | (colorBits - 1) : 0), background, 0});
        return Table(colorBits);
    }
    // Entry i is (i, 2i, 3i) modulo 256.
    GifBuilder& Table(uint8_t colorBits) {
        for (int i = 0; colorBits && i < 1 << colorBits; ++i)
            Raw({uint8_t(i), uint8_t(2 * i), uint8_t(3 * i)});
        return *this;
    }
    GifBuilder& GraphicControl(uint8_t flags, uint16_t delay, uint8_t transparentIndex) {
        return Raw({'!', 0xF9, 4, flags}).Word(delay).Raw({transparentIndex, 0});
    }
    // The "NETSCAPE2.0" block that asks to loop count times (0 for ever).
    GifBuilder& Looping(uint16_t count) {
        Raw({'!', 0xFF, 11}).Text("NETSCAPE2.0").Raw({3, 1});
        return Word(count).Raw({0});
    }
    // Descriptor (local table of 2^localBits entries when localBits > 0) and data.
    GifBuilder& Image(uint16_t width, uint16_t height, const std::vector<uint8_t>& data,
                      uint8_t localBits = 0, bool interlaced = false) {
        return ImageAt(0, 0, width, height, data, localBits, interlaced);
    }
    // The same, at an offset on the logical screen.
    GifBuilder& ImageAt(uint16_t left, uint16_t top, uint16_t width, uint16_t height,
                        const std::vector<uint8_t>& data, uint8_t localBits = 0,
                        bool interlaced = false) {
        Raw({','}).Word(left).Word(top).Word(width).Word(height);
        uint8_t flags = uint8_t((localBits ? 0x80 | (localBits - 1) : 0) | (interlaced ? 0x40 : 0));
        return Raw({flags}).Table(localBits).Raw(data);
    }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

  private:
    std::vector<uint8_t> bytes_;
};

// Image data with minimum code size 2 that spells out a few values (each
// below 4) as literals: clear, the values, end.
inline std::vector<uint8_t> LiteralData(std::initializer_list<uint8_t> values) {
    CodePacker codes;
    codes.Add(4, 3);  // clear
    uint32_t width = 3, next = 6;
    bool first = true;
    for (uint8_t value : values) {
        codes.Add(value, width);
        if (!first && ++next == 1u << width) ++width;
        first = false;
    }
    codes.Add(5, width);  // end
    return ImageData(2, codes.Bytes());
}

}  // namespace tavlo::test
