// The bytes that every save and the automatic mode's encoding write, held
// against digests taken from an earlier build: reshaping the codec must not
// change a single byte of any file. TAVLO_UPDATE_DIGESTS=1 writes the
// digests anew, for a change that means to change what is written.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "platform/file_stream.h"
#include "platform/memory_stream.h"
#include "png/corpus_files.h"
#include "png/png_image.h"
#include "png/shrink/sixteen_sets/automatic_plan.h"
#include "png/shrink/sixteen_sets/chunk_policy.h"

namespace tavlo {
namespace {

namespace fs = std::filesystem;

const fs::path kDigestFile = fs::path(TAVLO_TEST_DATA_DIR) / "saved_bytes_digests.txt";

// FNV-1a over every byte written: changes to any byte show.
class DigestStream : public Stream {
  public:
    size_t Read(void*, size_t) override { return 0; }
    void Write(const void* buffer, size_t count) override {
        const auto* bytes = static_cast<const uint8_t*>(buffer);
        for (size_t i = 0; i < count; ++i) digest_ = (digest_ ^ bytes[i]) * 0x100000001B3ull;
        size_ += count;
    }
    uint64_t Position() const override { return size_; }
    bool SetPosition(uint64_t) override { return false; }
    uint64_t Size() const override { return size_; }
    uint64_t Digest() const { return digest_; }

  private:
    uint64_t digest_ = 0xCBF29CE484222325ull;
    uint64_t size_ = 0;
};

bool Load(PngImage& image, const fs::path& path) {
    image.LoadFromFile(path.string());
    return image.ErrorCode == NoError;
}

// Every save setting the window offers, over the picture as the window holds it.
void DigestWindowSaves(const fs::path& path, DigestStream& digest) {
    PngImage image;
    if (!Load(image, path)) return;
    MoveImageDataBeforeLast(image);
    for (uint8_t interlace : {0, 1}) {
        for (uint8_t level : {0, 1, 6, 9}) {
            for (FilterSet filters :
                 {FilterSet(0), kFilterSub, FilterSet(kFilterUp | kFilterPaeth), FilterSet(30)}) {
                image.InterlaceMethod = interlace;
                image.CompressionLevel = level;
                image.Filters = filters;
                image.SaveToStream(digest);
            }
        }
    }
}

// The automatic mode's encoding, whether or not it would replace the file.
void DigestAutomaticMode(const fs::path& path, DigestStream& digest) {
    PngImage image;
    if (!Load(image, path)) return;
    ApplyAutomaticModePlan(image);
    image.SaveToStream(digest);
}

std::map<std::string, uint64_t> CurrentDigests() {
    std::map<std::string, uint64_t> digests;
    for (const auto& [folder, corpus] : {std::pair{testing::kOwnCorpus, "own/"},
                                         std::pair{testing::kPublishedPngSuite, "PngSuite/"}}) {
        for (const fs::path& png : testing::PngFilesIn(folder)) {
            DigestStream window, automatic;
            DigestWindowSaves(png, window);
            DigestAutomaticMode(png, automatic);
            const std::string name = corpus + png.filename().string();
            digests[name + " saves"] = window.Digest();
            digests[name + " automatic"] = automatic.Digest();
        }
    }
    return digests;
}

TEST(SavedBytes, StayWhatTheyWereOnBothCorpora) {
    const std::map<std::string, uint64_t> current = CurrentDigests();
    const char* update = std::getenv("TAVLO_UPDATE_DIGESTS");
    if (update && std::string(update) == "1") {
        std::ofstream out(kDigestFile);
        for (const auto& [name, digest] : current) out << name << ' ' << std::hex << digest << '\n';
        GTEST_SKIP() << "digests written to " << kDigestFile;
    }
    std::ifstream in(kDigestFile);
    ASSERT_TRUE(in) << "no digests at " << kDigestFile;
    size_t compared = 0;
    for (std::string name, kind; in >> name >> kind;) {
        uint64_t want = 0;
        in >> std::hex >> want >> std::dec;
        const auto found = current.find(name + ' ' + kind);
        if (found == current.end()) {
            ADD_FAILURE() << "no picture for the digest of " << name << ' ' << kind;
            continue;
        }
        EXPECT_EQ(found->second, want) << name << ' ' << kind;
        ++compared;
    }
    EXPECT_EQ(compared, current.size()) << "pictures without a digest";
}

}  // namespace
}  // namespace tavlo
