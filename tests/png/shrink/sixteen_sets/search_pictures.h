#pragma once

// Small pictures of every colour type and depth for the search tests, made
// in code: each row's bytes come from a pattern, so the filters score and
// compress differently from picture to picture.

#include <cstdint>
#include <random>
#include <string>

#include "platform/memory_stream.h"
#include "png/png_file_builder.h"
#include "png/png_image.h"

namespace tavlo::testing {

enum class Pattern {
    Mixed,      // smooth areas and noise
    Noise,      // random bytes
    Ramp,       // a horizontal ramp: Sub writes it as constants
    Stripes,    // rows that repeat the one above: Up writes zeros
    Flat,       // one value everywhere
    Dither,     // a few levels in a fine random mix: best left unfiltered
    FourBands,  // bands that each suit another filter: best with all four
};

struct PictureCase {
    std::string Name;
    uint32_t Width;
    uint32_t Height;
    uint8_t Depth;
    uint8_t ColourType;
    Pattern Fill;
};

inline uint32_t SamplesPerPixel(uint8_t colourType) {
    switch (colourType) {
        case 2: return 3;
        case 4: return 2;
        case 6: return 4;
        default: return 1;
    }
}

// Fills the pictures' rows byte by byte; x counts bytes, not pixels.
class PatternMaker {
  public:
    PatternMaker(Pattern pattern, uint32_t rowBytes, uint32_t seed)
        : pattern_(pattern), random_(seed), walk_(rowBytes), above_(rowBytes), row_(rowBytes) {
        for (uint8_t& b : walk_) b = uint8_t(random_());
    }

    const Bytes& Row(uint32_t y) {
        slope_ = uint8_t(random_() % 7 + 1);
        for (uint32_t x = 0; x < row_.size(); ++x) row_[x] = Byte(x, y, x > 0 ? row_[x - 1] : 0);
        above_ = row_;
        return row_;
    }

  private:
    uint8_t Noise(uint32_t levels) { return uint8_t(random_() % levels); }

    uint8_t Byte(uint32_t x, uint32_t y, uint8_t left) {
        switch (pattern_) {
            case Pattern::Mixed:
                return (x / 11 + y / 5) % 3 == 0 ? Noise(256) : uint8_t(x * 3 + y * 2);
            case Pattern::Noise: return Noise(256);
            case Pattern::Ramp: return uint8_t(x * 5);
            case Pattern::Stripes: return uint8_t((x * 37) ^ (x >> 3) * 11);
            case Pattern::Flat: return 0x5A;
            case Pattern::Dither: return uint8_t(Noise(4) * 0x11);
            case Pattern::FourBands: return BandByte(x, y, left);
        }
        return 0;
    }

    // Bands of four rows that suit Sub, Up, Paeth and Average in turn.
    uint8_t BandByte(uint32_t x, uint32_t y, uint8_t left) {
        switch (y / 4 % 4) {
            case 0: return uint8_t(x * slope_ + Noise(3));
            case 1: return walk_[x] = uint8_t(walk_[x] + Noise(3) - 1);
            case 2: return uint8_t((x + y) * 3 + Noise(3));
            default: return uint8_t((left + above_[x]) / 2 + Noise(3));
        }
    }

    Pattern pattern_;
    std::mt19937 random_;
    Bytes walk_;
    Bytes above_;
    Bytes row_;
    uint8_t slope_ = 1;
};

// The PNG file of a picture case, stored unfiltered.
inline Bytes MakePicture(const PictureCase& c, uint32_t seed = 5) {
    const uint32_t rowBytes =
        uint32_t((uint64_t(c.Width) * c.Depth * SamplesPerPixel(c.ColourType) + 7) / 8);
    PatternMaker maker(c.Fill, rowBytes, seed);
    Bytes rows;
    for (uint32_t y = 0; y < c.Height; ++y) {
        rows.push_back(0);
        for (uint8_t value : maker.Row(y)) {
            // Palette indices stay within the 16 entries of the palette below.
            rows.push_back(c.ColourType == 3 && c.Depth == 8 ? value & 0x0F : value);
        }
    }
    PngFileBuilder file;
    file.Ihdr(c.Width, c.Height, c.Depth, c.ColourType);
    if (c.ColourType == 3) {
        Bytes palette;
        for (int i = 0; i < 16; ++i)
            palette.insert(palette.end(), {uint8_t(i * 16), uint8_t(255 - i), 7});
        file.Chunk("PLTE", palette);
    }
    file.Chunk("tEXt", {'k', 0, 'v'});
    return file.Idat(rows).Iend().Build();
}

inline bool LoadPicture(PngImage& image, const Bytes& file) {
    MemoryReadStream stream(file);
    image.LoadFromStream(stream);
    return image.ErrorCode == NoError;
}

}  // namespace tavlo::testing
