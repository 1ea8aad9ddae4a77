#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/stream.h"

namespace tavlo {

// The encoded file, kept in memory and read back while it is still being
// written: one thread writes it, another reads it, waiting for bytes that are
// not there yet. Reading back thus costs hardly any time beside the level-9
// encoding, and the bytes that go into the file are the ones read back.
class EncodedFile : public Stream {
  public:
    size_t Read(void* buffer, size_t count) override;
    void Write(const void* buffer, size_t count) override;
    uint64_t Position() const override { return position_; }
    bool SetPosition(uint64_t position) override;
    // While the writing goes on, the size is what has been written once it
    // reaches well past the reader: more than any chunk but the image data
    // is long. A reader that checks a chunk length against it can then only
    // refuse more than against the final size, never accept more.
    uint64_t Size() const override;

    // The writer is done; readers get short reads from here on.
    void Close();
    void Fail() { MarkWriteFailed(); }
    void WriteTo(Stream& file) const;

  private:
    static constexpr size_t kBlockSize = size_t(1) << 20;
    static constexpr uint64_t kSizeLead = uint64_t(1) << 20;

    bool Append(const uint8_t* bytes, size_t count);
    void CopyOut(uint64_t from, uint8_t* out, size_t count) const;

    mutable std::mutex mutex_;
    mutable std::condition_variable grown_;
    // Blocks never move once made, so reading needs no copy of the whole.
    std::vector<std::unique_ptr<uint8_t[]>> blocks_;
    uint64_t size_ = 0;
    bool closed_ = false;
    uint64_t position_ = 0;  // the reader's alone
};

}  // namespace tavlo
