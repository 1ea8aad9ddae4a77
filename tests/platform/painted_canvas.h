#pragma once

#include <functional>

#include "platform/canvas.h"

namespace tavlo::test {

// A canvas whose every pixel (as 0xRRGGBB) is colourAt(x, y).
inline Canvas PaintedCanvas(int width, int height,
                            const std::function<uint32_t(int x, int y)>& colourAt) {
    Canvas canvas(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t rgb = colourAt(x, y);
            uint8_t* pixel = canvas.Row(y) + 4 * x;
            pixel[0] = uint8_t(rgb);
            pixel[1] = uint8_t(rgb >> 8);
            pixel[2] = uint8_t(rgb >> 16);
        }
    }
    return canvas;
}

}  // namespace tavlo::test
