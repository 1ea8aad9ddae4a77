#include "app/window/measured_size.h"

#include "platform/memory_stream.h"

namespace tavlo {

namespace {

class StoppableCount : public CountingStream {
  public:
    explicit StoppableCount(const StopRequest& stop) : stop_(stop) {}
    void Write(const void* buffer, size_t count) override {
        stop_.StopHereIfAsked();
        CountingStream::Write(buffer, count);
    }

  private:
    const StopRequest& stop_;
};

}  // namespace

int64_t EncodedSize(PngImage& image, const StopRequest& stop) {
    StoppableCount stream(stop);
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
