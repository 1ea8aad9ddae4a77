#include "app/batch/optimize_file.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include "app/batch/batch_test_files.h"
#include "platform/memory_stream.h"
#include "png/codec/crc.h"
#include "png/codec/same_picture.h"

namespace tavlo {
namespace {

using namespace test;

bool SamePicture(const Bytes& first, const Bytes& second) {
    MemoryReadStream a(first), b(second);
    return ComparePictureFiles(a, b) == PictureMatch::Same;
}

// The reason the report gives for a failure.
std::string Failure(const RewriteResult& result) {
    return RewriteMessage(result, "", Wording::Report);
}

timespec ModificationTime(const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_mtim;
}

void SetOldTime(const fs::path& path) {
    const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), old, 0), 0);
}

class OptimizeFileTest : public ScratchFolderTest {
  protected:
    RewriteResult Optimize(const fs::path& path, const FileSettings& settings = {}) {
        return OptimizeFile({path.string(), path.filename().string()}, settings).Rewrite;
    }
};

TEST_F(OptimizeFileTest, StoredPngIsRewrittenSmallerWithTheSamePictureAndItsTimes) {
    const fs::path path = folder_ / "picture.png";
    WriteFile(path, StoredPng());
    SetOldTime(path);
    const RewriteResult outcome = Optimize(path);
    ASSERT_EQ(outcome.Outcome, RewriteOutcome::Rewritten) << Failure(outcome);
    const Bytes written = ReadFile(path);
    EXPECT_EQ(outcome.OriginalSize, StoredPng().size());
    EXPECT_EQ(outcome.NewSize, written.size());
    EXPECT_LT(written.size(), StoredPng().size());
    EXPECT_TRUE(SamePicture(StoredPng(), written));
    EXPECT_EQ(ModificationTime(path).tv_sec, 1000000000);
}

// A 16 x 16 RGBA picture, every other pixel clear in a colour of its own.
Bytes ClearPixelsOfManyColoursPng() {
    RawPicture picture;
    picture.Format = {16, 16, 8, 6, 0, {}, {}};
    for (uint8_t i = 0; i < 255; ++i) {
        const bool clear = i % 2 == 0;
        picture.Rows.insert(picture.Rows.end(),
                            {uint8_t(clear ? i * 7 : 200), uint8_t(i), uint8_t(clear ? i * 13 : 0),
                             uint8_t(clear ? 0 : 255)});
    }
    picture.Rows.insert(picture.Rows.end(), {0, 0, 0, 0});
    return PngOf(picture, 9);
}

TEST_F(OptimizeFileTest, AlphaFreesTheColourOfClearPixelsAndItsProofLetsItGo) {
    const fs::path keptPath = folder_ / "kept.png", freePath = folder_ / "free.png";
    WriteFile(keptPath, ClearPixelsOfManyColoursPng());
    WriteFile(freePath, ClearPixelsOfManyColoursPng());
    FileSettings settings;
    const RewriteResult kept = Optimize(keptPath, settings);
    settings.Shrink.FreeClearColour = true;
    const RewriteResult free = Optimize(freePath, settings);
    ASSERT_EQ(free.Outcome, RewriteOutcome::Rewritten) << Failure(free);
    EXPECT_LT(free.NewSize, kept.NewSize);
    EXPECT_TRUE(SamePicture(ClearPixelsOfManyColoursPng(), ReadFile(keptPath)));
    const Bytes original = ClearPixelsOfManyColoursPng(), written = ReadFile(freePath);
    MemoryReadStream a(original), b(written);
    EXPECT_EQ(ComparePictureFiles(a, b, ClearColour::Free), PictureMatch::Same);
}

TEST_F(OptimizeFileTest, UpdateTimeGivesTheRewrittenFileTheCurrentTime) {
    const fs::path path = folder_ / "picture.png";
    WriteFile(path, StoredPng());
    SetOldTime(path);
    FileSettings settings;
    settings.UpdateTime = true;
    ASSERT_EQ(Optimize(path, settings).Outcome, RewriteOutcome::Rewritten);
    EXPECT_GT(ModificationTime(path).tv_sec, 1000000000);
}

TEST_F(OptimizeFileTest, FailuresLeaveTheFileAsItWas) {
    struct Case {
        const char* name;
        Bytes content;
        RewriteOutcome want;
        const char* failure;
    };
    const Case cases[] = {
        {"damaged.png", DamagedPng(), RewriteOutcome::Damaged, "damaged (Invalid CRC)"},
        {"text.png", {'h', 'i'}, RewriteOutcome::NotAPicture, "not a PNG, GIF or BMP file"},
        {"photo.jpg",
         {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0},
         RewriteOutcome::NotAPicture,
         "not a PNG, GIF or BMP file"},
        {"broken.gif",
         {'G', 'I', 'F', '8', '9', 'a', 2, 0},
         RewriteOutcome::NotAPicture,
         "not a GIF image"},
        {"broken.bmp", {'B', 'M', 1, 2, 3}, RewriteOutcome::NotAPicture, "not a BMP image"},
    };
    for (const Case& c : cases) {
        const fs::path path = folder_ / c.name;
        WriteFile(path, c.content);
        const RewriteResult outcome = Optimize(path);
        EXPECT_EQ(outcome.Outcome, c.want) << c.name;
        EXPECT_EQ(Failure(outcome).rfind(c.failure, 0), 0u) << c.name << ": " << Failure(outcome);
        EXPECT_EQ(ReadFile(path), c.content) << c.name;
    }
    EXPECT_EQ(Failure(Optimize(folder_ / "missing.png")), "no such file");
}

TEST_F(OptimizeFileTest, DryRunReportsButWritesNothing) {
    const fs::path png = folder_ / "picture.png", bmp = folder_ / "picture2.bmp";
    WriteFile(png, StoredPng());
    WriteFile(bmp, GradientBmp());
    SetOldTime(png);
    FileSettings settings;
    settings.DryRun = true;
    for (const fs::path& path : {png, bmp}) {
        const RewriteResult outcome = Optimize(path, settings);
        EXPECT_EQ(outcome.Outcome, RewriteOutcome::Rewritten) << path << Failure(outcome);
        EXPECT_LT(outcome.NewSize, outcome.OriginalSize) << path;
    }
    EXPECT_EQ(ReadFile(png), StoredPng());
    EXPECT_EQ(ModificationTime(png).tv_sec, 1000000000);
    EXPECT_FALSE(fs::exists(folder_ / "picture2.png"));
}

TEST_F(OptimizeFileTest, OutFolderGetsTheResultAtItsRelativePathAndTheOriginalStays) {
    const fs::path source = folder_ / "in/sub/picture.png";
    WriteFile(source, StoredPng());
    SetOldTime(source);
    FileSettings settings;
    settings.OutFolder = (folder_ / "out").string();
    const RewriteResult outcome =
        OptimizeFile({source.string(), "sub/picture.png"}, settings).Rewrite;
    ASSERT_EQ(outcome.Outcome, RewriteOutcome::Rewritten) << Failure(outcome);
    const fs::path written = folder_ / "out/sub/picture.png";
    EXPECT_EQ(outcome.TargetPath, written.string());
    EXPECT_TRUE(SamePicture(StoredPng(), ReadFile(written)));
    EXPECT_EQ(ReadFile(source), StoredPng());
    EXPECT_EQ(ModificationTime(written).tv_sec, 1000000000);
}

// An output folder that is the file's own folder makes the result replace
// the file itself: as in place, it keeps its times.
TEST_F(OptimizeFileTest, OutFolderOfTheFileItselfReplacesItAsInPlace) {
    const fs::path path = folder_ / "picture.png";
    WriteFile(path, StoredPng());
    SetOldTime(path);
    FileSettings settings;
    settings.OutFolder = folder_.string();
    const RewriteResult outcome = Optimize(path, settings);
    ASSERT_EQ(outcome.Outcome, RewriteOutcome::Rewritten) << Failure(outcome);
    EXPECT_TRUE(SamePicture(StoredPng(), ReadFile(path)));
    EXPECT_EQ(ModificationTime(path).tv_sec, 1000000000);
}

TEST_F(OptimizeFileTest, BmpBecomesAPngBesideIt) {
    const fs::path bmp = folder_ / "photo.bmp";
    WriteFile(bmp, GradientBmp());
    const RewriteResult outcome = Optimize(bmp);
    ASSERT_EQ(outcome.Outcome, RewriteOutcome::Rewritten) << Failure(outcome);
    EXPECT_EQ(outcome.TargetPath, (folder_ / "photo.png").string());
    EXPECT_TRUE(SamePicture(ReadFile(folder_ / "photo.png"), PngOf(Gradient(), 9)));
    EXPECT_EQ(ReadFile(bmp), GradientBmp());
}

// Palette entry i of the test GIF is (i, 2i, 3i).
RawPicture SmallGifPicture(bool transparent) {
    RawPicture picture;
    picture.Format = {2, 2, 8, uint8_t(transparent ? 6 : 2), 0, {}, {}};
    for (uint8_t i = 0; i < 4; ++i) {
        picture.Rows.insert(picture.Rows.end(), {i, uint8_t(2 * i), uint8_t(3 * i)});
        if (transparent) picture.Rows.push_back(i == 1 ? 0 : 255);
    }
    return picture;
}

TEST_F(OptimizeFileTest, GifBecomesAPngThatKeepsItsTransparency) {
    for (const bool transparent : {false, true}) {
        const fs::path gif = folder_ / (transparent ? "clear.gif" : "solid.gif");
        Bytes bytes = SmallGif(transparent);
        // Bytes after the end make the file larger than any PNG of the picture.
        bytes.resize(bytes.size() + 200);
        WriteFile(gif, bytes);
        const RewriteResult outcome = Optimize(gif);
        ASSERT_EQ(outcome.Outcome, RewriteOutcome::Rewritten) << gif << Failure(outcome);
        EXPECT_TRUE(
            SamePicture(ReadFile(outcome.TargetPath), PngOf(SmallGifPicture(transparent), 9)))
            << gif;
        EXPECT_EQ(ReadFile(gif), bytes);
    }
}

TEST_F(OptimizeFileTest, NoPngIsMadeWhenItIsNotSmallerOrAlreadyExists) {
    const fs::path gif = folder_ / "tiny.gif";
    WriteFile(gif, SmallGif(true));
    const RewriteResult tiny = Optimize(gif);
    EXPECT_EQ(tiny.Outcome, RewriteOutcome::AlreadySmallest) << Failure(tiny);
    EXPECT_FALSE(fs::exists(folder_ / "tiny.png"));

    const fs::path bmp = folder_ / "photo.bmp";
    WriteFile(bmp, GradientBmp());
    WriteFile(folder_ / "photo.png", {'k', 'e', 'e', 'p'});
    const RewriteResult exists = Optimize(bmp);
    EXPECT_EQ(exists.Outcome, RewriteOutcome::TargetExists);
    EXPECT_EQ(Failure(exists), (folder_ / "photo.png").string() + " already exists");
    EXPECT_EQ(ReadFile(folder_ / "photo.png"), (Bytes{'k', 'e', 'e', 'p'}));
    EXPECT_EQ(ReadFile(gif), SmallGif(true));
}

// The stored PNG with a header that declares a picture of side x side.
Bytes WithSide(uint32_t side) {
    Bytes bytes = StoredPng();
    for (const size_t at : {16, 20}) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(side >> (24 - 8 * i));
    }
    const uint8_t name[4] = {'I', 'H', 'D', 'R'};
    const uint32_t crc = ChunkCrc(name, bytes.data() + 16, 13);
    for (int i = 0; i < 4; ++i) bytes[29 + i] = uint8_t(crc >> (24 - 8 * i));
    return bytes;
}

// A picture too large to take is no damaged file.
TEST_F(OptimizeFileTest, TooLargeIsToldApartFromDamage) {
    const fs::path path = folder_ / "huge.png";
    WriteFile(path, WithSide(1000000));
    const RewriteResult outcome = Optimize(path);
    EXPECT_EQ(outcome.Outcome, RewriteOutcome::TooLarge);
    EXPECT_EQ(Failure(outcome), "too large for the memory Tavlo may take");
    EXPECT_EQ(ReadFile(path), WithSide(1000000));
}

// A write that fails tells the system's reason: here a file size limit.
TEST_F(OptimizeFileTest, FailedWriteGivesTheSystemsReason) {
    const fs::path path = folder_ / "picture.png";
    WriteFile(path, StoredPng());
    FileSettings settings;
    settings.OutFolder = (folder_ / "out").string();
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    const rlimit small{100, before.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const RewriteResult outcome = Optimize(path, settings);
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(Failure(outcome), "Could not write " + (folder_ / "out/picture.png").string() +
                                    " (File too large); the file was not changed.");
    EXPECT_FALSE(fs::exists(folder_ / "out/picture.png"));
}

}  // namespace
}  // namespace tavlo
