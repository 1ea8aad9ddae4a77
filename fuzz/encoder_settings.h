#pragma once

// The settings a fuzz run saves a picture with, taken from the input's last
// bytes so that libFuzzer explores them together with the file. The bytes
// are not cut off: in a seed they end its last chunk or block, so the seed
// still loads as it is, and bytes added past a file's end change the
// settings alone.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/memory_stream.h"
#include "png/png_image.h"

namespace tavlo::fuzz {

struct EncoderSettings {
    FilterSet Filters = kFilterSub;
    uint8_t CompressionLevel = 7;
    uint8_t InterlaceMethod = 0;
    uint32_t IdatBufferSize = 65535;
    // For loading the input; a saved file is always read back strictly.
    bool StrictCrc = false;

    void ApplyTo(PngImage& image) const {
        image.Filters = Filters;
        image.CompressionLevel = CompressionLevel;
        image.InterlaceMethod = InterlaceMethod;
        image.IdatBufferSize = IdatBufferSize;
    }

    // For the message of a broken property.
    std::string Description() const {
        char text[96];
        std::snprintf(text, sizeof text,
                      "filters 0x%02X, level %d, interlace %d, chunks of %u bytes",
                      unsigned(Filters), int(CompressionLevel), int(InterlaceMethod),
                      unsigned(IdatBufferSize));
        return text;
    }
};

// From the end: filter set, compression level, a flags byte, then the image
// data chunk size in two bytes. An input shorter than that takes the defaults.
constexpr size_t kSettingsBytes = 5;

inline EncoderSettings EncoderSettingsFromTail(const uint8_t* data, size_t size) {
    EncoderSettings settings;
    if (size < kSettingsBytes) return settings;
    const uint8_t* tail = data + size - kSettingsBytes;
    settings.Filters = FilterSet(tail[0] & 0x1F);
    settings.CompressionLevel = uint8_t(tail[1] % 10);
    settings.InterlaceMethod = tail[2] & 0x01;
    // Most mutations break a CRC and a strict load stops at the first, so
    // strict loads are kept rare: three flag bits must ask for one.
    settings.StrictCrc = (tail[2] & 0x0E) == 0x0E;
    settings.IdatBufferSize = (uint32_t(tail[3]) << 8 | tail[4]) + 1;
    return settings;
}

// Saves the image at the settings and loads what was written into
// reloaded, checking every CRC: a saved file must be whole.
inline void SaveAndReload(PngImage& image, const EncoderSettings& settings, PngImage& reloaded) {
    settings.ApplyTo(image);
    MemoryStream saved;
    image.SaveToStream(saved);
    reloaded.StrictCrc = true;
    MemoryReadStream output(saved.Bytes());
    reloaded.LoadFromStream(output);
}

}  // namespace tavlo::fuzz
