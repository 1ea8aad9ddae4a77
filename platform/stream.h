#pragma once

#include <cstddef>
#include <cstdint>

namespace tavlo {

// A byte stream with a position, the common ground of files and memory.
// Reads report how much they got; writes cannot fail loudly in the middle of
// an encoder, so a stream remembers its first write failure instead.
class Stream {
  public:
    virtual ~Stream() = default;

    // Reads up to count bytes; returns how many were read (0 at the end).
    virtual size_t Read(void* buffer, size_t count) = 0;
    // Writes count bytes; on failure the stream is marked failed.
    virtual void Write(const void* buffer, size_t count) = 0;
    virtual uint64_t Position() const = 0;
    // Moves the position; returns false when the stream cannot go there.
    virtual bool SetPosition(uint64_t position) = 0;
    virtual uint64_t Size() const = 0;

    bool WriteFailed() const { return writeFailed_; }

    uint64_t Remaining() const {
        uint64_t size = Size(), position = Position();
        return position < size ? size - position : 0;
    }

  protected:
    void MarkWriteFailed() { writeFailed_ = true; }

  private:
    bool writeFailed_ = false;
};

// Reads exactly count bytes or reports false (the bytes read stay in buffer).
inline bool ReadExactly(Stream& stream, void* buffer, size_t count) {
    return stream.Read(buffer, count) == count;
}

void WriteUint32BigEndian(Stream& stream, uint32_t value);

}  // namespace tavlo
