#include "app/window/image_snapshot.h"

#include <algorithm>

#include "png/ancillary_chunks.h"
#include "png/chunk_stream.h"
#include "png/shrink/sixteen_sets/chunk_policy.h"

namespace tavlo {

namespace {

// The fields a chunk kind holds beside the data, which its saver writes from.
void CopyKindFields(const Chunk& from, Chunk& to) {
    if (const auto* transparency = dynamic_cast<const TrnsChunk*>(&from)) {
        auto& copy = static_cast<TrnsChunk&>(to);
        copy.SingleTransparent = transparency->SingleTransparent;
        copy.AlphaTable = transparency->AlphaTable;
    } else if (const auto* text = dynamic_cast<const TextChunk*>(&from)) {
        auto& copy = static_cast<TextChunk&>(to);
        copy.Keyword = text->Keyword;
        copy.Text = text->Text;
    } else if (const auto* time = dynamic_cast<const TimeChunk*>(&from)) {
        auto& copy = static_cast<TimeChunk&>(to);
        copy.Year = time->Year;
        copy.Month = time->Month;
        copy.Day = time->Day;
        copy.Hour = time->Hour;
        copy.Minute = time->Minute;
        copy.Second = time->Second;
    }
}

std::unique_ptr<Chunk> CopyOf(const Chunk& chunk) {
    std::unique_ptr<Chunk> copy = ChunkKinds[ChunkKindOf(chunk.Name)].Make(chunk.Owner);
    copy->Name = chunk.Name;
    copy->Data = chunk.Data;
    copy->DataSize = chunk.DataSize;
    copy->FollowedPaletteOrImageData = chunk.FollowedPaletteOrImageData;
    copy->FollowedImageData = chunk.FollowedImageData;
    CopyKindFields(chunk, *copy);
    return copy;
}

}  // namespace

ImageSnapshot::ImageSnapshot(const PngImage& image)
    : passedOverChromaticities_(image.PassedOverChromaticities),
      filters_(image.Filters),
      compressionLevel_(image.CompressionLevel),
      interlaceMethod_(image.InterlaceMethod) {
    for (const auto& chunk : image.Chunks) {
        if (IsProtectedChunk(chunk->Name)) {
            list_.push_back({chunk.get(), nullptr});
        } else {
            list_.push_back({nullptr, CopyOf(*chunk)});
        }
    }
}

void ImageSnapshot::Restore(PngImage& image) {
    std::vector<std::unique_ptr<Chunk>> chunks;
    for (ListEntry& entry : list_) {
        if (entry.Copy) {
            chunks.push_back(std::move(entry.Copy));
            continue;
        }
        const auto kept =
            std::find_if(image.Chunks.begin(), image.Chunks.end(),
                         [&](const auto& chunk) { return chunk.get() == entry.Kept; });
        if (kept != image.Chunks.end()) chunks.push_back(std::move(*kept));
    }
    list_.clear();
    image.Chunks = std::move(chunks);
    image.PassedOverChromaticities = passedOverChromaticities_;
    image.Filters = filters_;
    image.CompressionLevel = compressionLevel_;
    image.InterlaceMethod = interlaceMethod_;
}

}  // namespace tavlo
