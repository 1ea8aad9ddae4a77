#pragma once

#include <span>
#include <vector>

#include "platform/stream.h"

namespace tavlo {

// A growable stream held in memory.
class MemoryStream : public Stream {
  public:
    MemoryStream() = default;
    explicit MemoryStream(std::span<const uint8_t> bytes) : bytes_(bytes.begin(), bytes.end()) {}

    size_t Read(void* buffer, size_t count) override;
    void Write(const void* buffer, size_t count) override;
    uint64_t Position() const override { return position_; }
    bool SetPosition(uint64_t position) override;
    uint64_t Size() const override { return bytes_.size(); }

    const std::vector<uint8_t>& Bytes() const { return bytes_; }
    void Clear() {
        bytes_.clear();
        position_ = 0;
    }

  private:
    std::vector<uint8_t> bytes_;
    size_t position_ = 0;
};

// Reads a block of memory that somebody else owns, without copying it.
class MemoryReadStream : public Stream {
  public:
    explicit MemoryReadStream(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    size_t Read(void* buffer, size_t count) override;
    void Write(const void*, size_t) override { MarkWriteFailed(); }
    uint64_t Position() const override { return position_; }
    bool SetPosition(uint64_t position) override;
    uint64_t Size() const override { return bytes_.size(); }

  private:
    std::span<const uint8_t> bytes_;
    size_t position_ = 0;
};

// Keeps only the number of bytes written: what a size measurement needs.
class CountingStream : public Stream {
  public:
    size_t Read(void*, size_t) override { return 0; }
    void Write(const void*, size_t count) override {
        position_ += count;
        if (position_ > size_) size_ = position_;
    }
    uint64_t Position() const override { return position_; }
    bool SetPosition(uint64_t position) override {
        position_ = position;
        return true;
    }
    uint64_t Size() const override { return size_; }

  private:
    uint64_t position_ = 0;
    uint64_t size_ = 0;
};

}  // namespace tavlo
