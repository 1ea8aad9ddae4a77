#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace tavlo {

// A zero-filled block of bytes that may be large. The memory comes from
// calloc, so fresh pages are zero without being touched, and a failed
// allocation is an empty buffer, never an exception.
class ZeroedBuffer {
  public:
    ZeroedBuffer() = default;
    explicit ZeroedBuffer(size_t size)
        : data_(size ? static_cast<uint8_t*>(std::calloc(size, 1)) : nullptr),
          size_(data_ ? size : 0) {}

    uint8_t* Data() const { return data_.get(); }
    size_t Size() const { return size_; }
    bool Empty() const { return size_ == 0; }

  private:
    struct Free {
        void operator()(uint8_t* p) const { std::free(p); }
    };
    std::unique_ptr<uint8_t, Free> data_;
    size_t size_ = 0;
};

}  // namespace tavlo
