#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "platform/stream.h"

namespace tavlo {

// A buffered stream on an open file.
class FileStream : public Stream {
  public:
    // Opens an existing file for reading; null when it cannot be opened.
    static std::unique_ptr<FileStream> OpenRead(const std::string& path);
    // Takes over an open file descriptor for writing.
    static std::unique_ptr<FileStream> AdoptForWriting(int fileDescriptor);

    ~FileStream() override;
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    size_t Read(void* buffer, size_t count) override;
    void Write(const void* buffer, size_t count) override;
    uint64_t Position() const override;
    bool SetPosition(uint64_t position) override;
    uint64_t Size() const override;

    // Pushes everything written to the disk; false when anything failed.
    bool FlushToDisk();

  private:
    explicit FileStream(std::FILE* file);
    std::FILE* file_;
};

}  // namespace tavlo
