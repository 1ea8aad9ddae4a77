#include "app/window/measured_size.h"

#include "platform/memory_stream.h"

namespace tavlo {

int64_t EncodedSize(PngImage& image) {
    CountingStream stream;
    image.SaveToStream(stream);
    return int64_t(stream.Size());
}

std::optional<int64_t> MeasuredSize::Of(const PngImage& image) const {
    if (settings_ && *settings_ == SettingsOf(image)) return size_;
    return std::nullopt;
}

void MeasuredSize::Remember(const PngImage& image, int64_t size) {
    settings_ = SettingsOf(image);
    size_ = size;
}

void MeasuredSize::Forget() {
    settings_.reset();
}

MeasuredSize::Settings MeasuredSize::SettingsOf(const PngImage& image) {
    Settings settings{
        image.Filters, image.CompressionLevel, image.InterlaceMethod, image.IdatBufferSize, {}};
    settings.Chunks.reserve(image.Chunks.size());
    for (const auto& chunk : image.Chunks) settings.Chunks.push_back(chunk.get());
    return settings;
}

}  // namespace tavlo
