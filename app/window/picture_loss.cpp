#include "app/window/picture_loss.h"

#include <memory>

#include "platform/file_stream.h"
#include "platform/memory_stream.h"
#include "png/codec/same_picture.h"
#include "png/ihdr_chunk.h"
#include "png/png_image.h"

namespace tavlo {

namespace {

// The loss the held picture can cause at all; only then is it worth reading
// both pictures to see whether it does.
PictureLoss PossibleLoss(const PngImage& image) {
    if (image.Header() && image.Header()->BitDepth == 16) return PictureLoss::LowBytes;
    if (image.GammaChangesColours()) return PictureLoss::Gamma;
    return PictureLoss::None;
}

}  // namespace

PictureLoss PictureLossOf(const PngImage& image, const std::string& openedPath,
                          std::span<const uint8_t> encoded) {
    const PictureLoss possible = PossibleLoss(image);
    if (possible == PictureLoss::None) return PictureLoss::None;
    std::unique_ptr<FileStream> opened = FileStream::OpenRead(openedPath);
    if (!opened) return PictureLoss::None;
    MemoryReadStream written(encoded);
    const bool differs = ComparePictureFiles(*opened, written) == PictureMatch::Differs;
    return differs ? possible : PictureLoss::None;
}

}  // namespace tavlo
