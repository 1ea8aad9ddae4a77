#include "app/optimize/auto_optimize.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "app/optimize/filter_search.h"
#include "app/optimize/search_workers.h"
#include "platform/file_replace.h"
#include "platform/path.h"
#include "png/picture_compare.h"
#include "png/png_image.h"

namespace tavlo {

namespace {

// The encoded file, kept in memory and read back while it is still being
// written: one thread writes it, another reads it, waiting for bytes that are
// not there yet. Reading back thus costs hardly any time beside the level-9
// encoding, and the bytes that go into the file are the ones read back.
class EncodedFile : public Stream {
  public:
    size_t Read(void* buffer, size_t count) override {
        std::unique_lock<std::mutex> lock(mutex_);
        grown_.wait(lock, [&] { return closed_ || size_ >= position_ + count; });
        const size_t got =
            size_t(std::min<uint64_t>(count, size_ > position_ ? size_ - position_ : 0));
        CopyOut(position_, static_cast<uint8_t*>(buffer), got);
        position_ += got;
        return got;
    }

    void Write(const void* buffer, size_t count) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!Append(static_cast<const uint8_t*>(buffer), count)) MarkWriteFailed();
        grown_.notify_all();
    }

    uint64_t Position() const override { return position_; }

    bool SetPosition(uint64_t position) override {
        std::unique_lock<std::mutex> lock(mutex_);
        grown_.wait(lock, [&] { return closed_ || size_ >= position; });
        if (position > size_) return false;
        position_ = position;
        return true;
    }

    // While the writing goes on, the size is what has been written once it
    // reaches well past the reader: more than any chunk but the image data
    // is long. A reader that checks a chunk length against it can then only
    // refuse more than against the final size, never accept more.
    uint64_t Size() const override {
        std::unique_lock<std::mutex> lock(mutex_);
        grown_.wait(lock, [&] { return closed_ || size_ >= position_ + kSizeLead; });
        return size_;
    }

    // The writer is done; readers get short reads from here on.
    void Close() {
        std::lock_guard<std::mutex> lock(mutex_);
        closed_ = true;
        grown_.notify_all();
    }

    void Fail() { MarkWriteFailed(); }

    void WriteTo(Stream& file) const {
        for (uint64_t at = 0; at < size_; at += kBlockSize) {
            file.Write(blocks_[size_t(at / kBlockSize)].get(),
                       size_t(std::min<uint64_t>(kBlockSize, size_ - at)));
        }
    }

  private:
    static constexpr size_t kBlockSize = size_t(1) << 20;
    static constexpr uint64_t kSizeLead = uint64_t(1) << 20;

    // Blocks never move once made, so reading needs no copy of the whole.
    bool Append(const uint8_t* bytes, size_t count) {
        while (count > 0) {
            const size_t offset = size_t(size_ % kBlockSize);
            if (offset == 0) {
                try {
                    blocks_.push_back(std::make_unique_for_overwrite<uint8_t[]>(kBlockSize));
                } catch (const std::bad_alloc&) {
                    return false;
                }
            }
            const size_t piece = std::min(count, kBlockSize - offset);
            std::memcpy(blocks_.back().get() + offset, bytes, piece);
            bytes += piece;
            count -= piece;
            size_ += piece;
        }
        return true;
    }

    void CopyOut(uint64_t from, uint8_t* out, size_t count) const {
        while (count > 0) {
            const size_t offset = size_t(from % kBlockSize);
            const size_t piece = std::min(count, kBlockSize - offset);
            std::memcpy(out, blocks_[size_t(from / kBlockSize)].get() + offset, piece);
            out += piece;
            from += piece;
            count -= piece;
        }
    }

    mutable std::mutex mutex_;
    mutable std::condition_variable grown_;
    std::vector<std::unique_ptr<uint8_t[]>> blocks_;
    uint64_t size_ = 0;
    bool closed_ = false;
    uint64_t position_ = 0;  // the reader's alone
};

// Encodes the image as the automatic mode writes it and checks the bytes by
// reading them back as they come; false when they do not hold the picture.
bool EncodeVerified(PngImage& image, EncodedFile& encoded) {
    SearchWorkers encoder;
    encoder.Start(1, [&](int) {
        try {
            image.SaveToStream(encoded);
        } catch (const std::bad_alloc&) {
            encoded.Fail();
        }
        encoded.Close();
    });
    PngImage readBack;
    readBack.LoadFromStream(encoded);
    encoder.Join();
    if (encoded.WriteFailed()) return false;
    return readBack.ErrorCode == NoError && HoldsWrittenPicture(image, readBack);
}

}  // namespace

bool AutoOptimize(PngImage& image, const std::string& path, const WarningSink& warn) {
    if (!IsExistingFile(path)) {
        warn("File not found.");
        return false;
    }
    if (ExtensionOf(path) != "png") {
        warn("Automatic optimization works only for PNG images.");
        return false;
    }
    image.LoadFromFile(path);
    if (image.ErrorCode != NoError) {
        warn("PNG Error: " + ErrorText(image.ErrorCode) + ".");
        return false;
    }
    StripChunks(image);
    TrialFilterSet(FilterSearch(image), image);
    image.CompressionLevel = 9;
    image.InterlaceMethod = 0;

    EncodedFile encoded;
    if (!EncodeVerified(image, encoded)) {
        warn("The optimized image of " + path +
             " did not read back correctly; the file was not changed.");
        return false;
    }
    const bool replaced = ReplaceFile(path, [&encoded](Stream& file) { encoded.WriteTo(file); });
    if (!replaced) {
        warn("Could not write " + path + "; the file was not changed.");
        return false;
    }
    return true;
}

}  // namespace tavlo
