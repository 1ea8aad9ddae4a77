#include "png/codec/same_animation.h"

#include <optional>

#include "png/codec/animation_reader.h"

namespace tavlo {

namespace {

bool SameFrames(const AnimationFrame& a, const AnimationFrame& b) {
    return a.X == b.X && a.Y == b.Y && a.DelayNumerator == b.DelayNumerator &&
           a.DelayDenominator == b.DelayDenominator && a.Dispose == b.Dispose &&
           a.Blend == b.Blend && SamePictures(a.Picture, b.Picture);
}

bool SameHiddenDefaults(const std::optional<RawPicture>& a, const std::optional<RawPicture>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || SamePictures(*a, *b);
}

}  // namespace

bool SameAnimations(const Animation& first, const Animation& second) {
    if (first.Width != second.Width || first.Height != second.Height ||
        first.Plays != second.Plays || first.Frames.size() != second.Frames.size() ||
        !SameHiddenDefaults(first.HiddenDefault, second.HiddenDefault)) {
        return false;
    }
    for (size_t i = 0; i < first.Frames.size(); ++i) {
        if (!SameFrames(first.Frames[i], second.Frames[i])) return false;
    }
    return true;
}

PictureMatch CompareAnimationFile(const Animation& original, Stream& file) {
    PngErrorCode error = NoError;
    const std::optional<Animation> written = ReadAnimation(file, error);
    if (!written) return PictureMatch::SecondDamaged;
    return SameAnimations(original, *written) ? PictureMatch::Same : PictureMatch::Differs;
}

}  // namespace tavlo
