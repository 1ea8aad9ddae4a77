#include "app/rewrite/encoded_file.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace tavlo {

size_t EncodedFile::Read(void* buffer, size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    grown_.wait(lock, [&] { return closed_ || size_ >= position_ + count; });
    const size_t got = size_t(std::min<uint64_t>(count, size_ > position_ ? size_ - position_ : 0));
    CopyOut(position_, static_cast<uint8_t*>(buffer), got);
    position_ += got;
    return got;
}

void EncodedFile::Write(const void* buffer, size_t count) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!Append(static_cast<const uint8_t*>(buffer), count)) MarkWriteFailed();
    grown_.notify_all();
}

bool EncodedFile::SetPosition(uint64_t position) {
    std::unique_lock<std::mutex> lock(mutex_);
    grown_.wait(lock, [&] { return closed_ || size_ >= position; });
    if (position > size_) return false;
    position_ = position;
    return true;
}

uint64_t EncodedFile::Size() const {
    std::unique_lock<std::mutex> lock(mutex_);
    grown_.wait(lock, [&] { return closed_ || size_ >= position_ + kSizeLead; });
    return size_;
}

void EncodedFile::Close() {
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
    grown_.notify_all();
}

void EncodedFile::WriteTo(Stream& file) const {
    for (uint64_t at = 0; at < size_; at += kBlockSize) {
        file.Write(blocks_[size_t(at / kBlockSize)].get(),
                   size_t(std::min<uint64_t>(kBlockSize, size_ - at)));
    }
}

bool EncodedFile::Append(const uint8_t* bytes, size_t count) {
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

void EncodedFile::CopyOut(uint64_t from, uint8_t* out, size_t count) const {
    while (count > 0) {
        const size_t offset = size_t(from % kBlockSize);
        const size_t piece = std::min(count, kBlockSize - offset);
        std::memcpy(out, blocks_[size_t(from / kBlockSize)].get() + offset, piece);
        out += piece;
        from += piece;
        count -= piece;
    }
}

}  // namespace tavlo
