// The held picture's codec becomes the image data chunk's loader and saver
// as the program starts, before anything loads a picture. Nothing names this
// object, so the held layer's library is linked whole (png/CMakeLists.txt).
#include "png/chunk_stream.h"
#include "png/held/image_data.h"

namespace tavlo {

namespace {

[[maybe_unused]] const bool kImageDataHandlersSet =
    (SetImageDataHandlers(LoadImageData, SaveImageData), true);

}  // namespace

}  // namespace tavlo
