#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "png/codec/raw_picture.h"

namespace tavlo {

// What happens to a frame's region before the next frame is drawn.
enum class FrameDispose : uint8_t {
    None = 0,        // it stays as drawn
    Background = 1,  // it becomes fully transparent black
    Previous = 2,    // it goes back to what it was before the frame was drawn
};

// How a frame's pixels meet the canvas under them.
enum class FrameBlend : uint8_t {
    Source = 0,  // they replace it, alpha included
    Over = 1,    // they are composited over it by their alpha
};

// One frame: a picture drawn at an offset of the canvas, shown for a time.
struct AnimationFrame {
    // The frame's own region; every frame of an animation has one format.
    RawPicture Picture;
    uint32_t X = 0;
    uint32_t Y = 0;
    // Seconds shown: numerator / denominator (a denominator of 0 means 100).
    uint16_t DelayNumerator = 0;
    uint16_t DelayDenominator = 100;
    FrameDispose Dispose = FrameDispose::None;
    FrameBlend Blend = FrameBlend::Source;
};

// An animation the way an animated PNG file holds it.
struct Animation {
    uint32_t Width = 0;
    uint32_t Height = 0;
    // How often the animation plays; 0 for ever.
    uint32_t Plays = 0;
    // The still picture that viewers without animation show, when it is not
    // the first frame itself.
    std::optional<RawPicture> HiddenDefault;
    std::vector<AnimationFrame> Frames;
};

}  // namespace tavlo
