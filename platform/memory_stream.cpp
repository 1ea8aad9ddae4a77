#include "platform/memory_stream.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace tavlo {

namespace {

size_t CopyOut(std::span<const uint8_t> bytes, size_t& position, void* buffer, size_t count) {
    if (position >= bytes.size()) return 0;
    size_t n = std::min(count, bytes.size() - position);
    std::memcpy(buffer, bytes.data() + position, n);
    position += n;
    return n;
}

}  // namespace

size_t MemoryStream::Read(void* buffer, size_t count) {
    return CopyOut(bytes_, position_, buffer, count);
}

void MemoryStream::Write(const void* buffer, size_t count) {
    if (count == 0) return;
    try {
        if (position_ + count > bytes_.size()) bytes_.resize(position_ + count);
    } catch (const std::bad_alloc&) {
        MarkWriteFailed();
        return;
    }
    std::memcpy(bytes_.data() + position_, buffer, count);
    position_ += count;
}

bool MemoryStream::SetPosition(uint64_t position) {
    if (position > bytes_.size()) return false;
    position_ = size_t(position);
    return true;
}

size_t MemoryReadStream::Read(void* buffer, size_t count) {
    return CopyOut(bytes_, position_, buffer, count);
}

bool MemoryReadStream::SetPosition(uint64_t position) {
    if (position > bytes_.size()) return false;
    position_ = size_t(position);
    return true;
}

}  // namespace tavlo
