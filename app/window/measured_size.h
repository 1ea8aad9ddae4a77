#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "app/window/stop_request.h"
#include "png/png_image.h"

namespace tavlo {

// The size of the file a save would write now: the signature and every chunk,
// the image data encoded with the image's settings. Once stop is asked, the
// encoding ends at its next write by throwing WorkStopped.
int64_t EncodedSize(PngImage& image, const StopRequest& stop = {});

// The last measured file size together with what it was measured for: the
// encoder settings and the chunk list. A second test with the same settings
// (a level set through the bar runs two, an optimisation with "Auto" ticked
// three) then costs nothing, which matters at level 9 on a large picture.
class MeasuredSize {
  public:
    // The remembered size when the image has the same settings and chunks.
    std::optional<int64_t> Of(const PngImage& image) const;
    void Remember(const PngImage& image, int64_t size);
    // For a new picture: its chunks could lie where the old ones lay.
    void Forget();

  private:
    // Chunks are known by their address: the window only ever removes chunks,
    // it never changes one, and a new picture makes the whole list anew.
    struct Settings {
        FilterSet Filters = 0;
        uint8_t CompressionLevel = 0;
        uint8_t InterlaceMethod = 0;
        uint32_t IdatBufferSize = 0;
        std::vector<const Chunk*> Chunks;
        bool operator==(const Settings&) const = default;
    };
    static Settings SettingsOf(const PngImage& image);

    std::optional<Settings> settings_;
    int64_t size_ = 0;
};

}  // namespace tavlo
