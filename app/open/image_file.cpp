#include "app/open/image_file.h"

#include "gif/gif_image.h"
#include "platform/bitmap.h"
#include "platform/path.h"
#include "png/png_image.h"

namespace tavlo {

namespace {

bool IsUsable(const Bitmap* bitmap) {
    return bitmap && !bitmap->Empty() && bitmap->Width() != 0 && bitmap->Height() != 0;
}

bool ConvertIfUsable(PngImage& image, const Bitmap* bitmap) {
    if (!IsUsable(bitmap)) return false;
    image.ConvertFromBitmap(*bitmap);
    return image.ErrorCode == NoError;
}

}  // namespace

ImageFileKind ImageFileKindOf(const std::string& path) {
    const std::string extension = ExtensionOf(path);
    if (extension == "bmp") return ImageFileKind::Bmp;
    if (extension == "gif") return ImageFileKind::Gif;
    return ImageFileKind::Png;
}

bool ReadImageFile(PngImage& image, const std::string& path) {
    switch (ImageFileKindOf(path)) {
        case ImageFileKind::Bmp: {
            Bitmap bitmap;
            return bitmap.LoadFromFile(path) && ConvertIfUsable(image, &bitmap);
        }
        case ImageFileKind::Gif: {
            GifImage gif;
            return gif.LoadFromFile(path) && ConvertIfUsable(image, gif.CurrentBitmap());
        }
        case ImageFileKind::Png: break;
    }
    image.LoadFromFile(path);
    return image.ErrorCode == NoError;
}

std::string ReadFailureText(const PngImage& image, const std::string& path) {
    switch (ImageFileKindOf(path)) {
        case ImageFileKind::Bmp: return path + " is not a BMP image that Tavlo can read.";
        case ImageFileKind::Gif: return path + " is not a GIF image that Tavlo can read.";
        case ImageFileKind::Png: break;
    }
    return "PNG Error: " + ErrorText(image.ErrorCode) + ".";
}

}  // namespace tavlo
