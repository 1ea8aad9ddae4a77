#include "platform/file_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavlo {

namespace {
constexpr size_t kFileBufferSize = 1 << 16;
}

FileStream::FileStream(std::FILE* file) : file_(file) {
    std::setvbuf(file_, nullptr, _IOFBF, kFileBufferSize);
}

FileStream::~FileStream() {
    std::fclose(file_);
}

std::unique_ptr<FileStream> FileStream::OpenRead(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    std::FILE* file = ::fdopen(fd, "rb");
    if (!file) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<FileStream>(new FileStream(file));
}

std::unique_ptr<FileStream> FileStream::AdoptForWriting(int fileDescriptor) {
    std::FILE* file = ::fdopen(fileDescriptor, "wb");
    if (!file) return nullptr;
    return std::unique_ptr<FileStream>(new FileStream(file));
}

size_t FileStream::Read(void* buffer, size_t count) {
    return count == 0 ? 0 : std::fread(buffer, 1, count, file_);
}

void FileStream::Write(const void* buffer, size_t count) {
    if (count > 0 && std::fwrite(buffer, 1, count, file_) != count) MarkWriteFailed();
}

uint64_t FileStream::Position() const {
    off_t position = ::ftello(file_);
    return position < 0 ? 0 : uint64_t(position);
}

bool FileStream::SetPosition(uint64_t position) {
    if (position > uint64_t(INT64_MAX)) return false;
    return ::fseeko(file_, off_t(position), SEEK_SET) == 0;
}

uint64_t FileStream::Size() const {
    struct stat info {};
    std::fflush(file_);
    if (::fstat(::fileno(file_), &info) != 0) return 0;
    return uint64_t(info.st_size);
}

bool FileStream::FlushToDisk() {
    if (std::fflush(file_) != 0) MarkWriteFailed();
    if (::fsync(::fileno(file_)) != 0) MarkWriteFailed();
    return !WriteFailed();
}

}  // namespace tavlo
