/*
 * Tests the automatic mode end to end on files in a scratch folder. Palette, colour and 16-bit
 * pictures are built in memory, written out and run through RunAutomaticMode. Each test then
 * checks the outcome, the messages and error lines, the exit status and the file's bytes
 * afterwards. A file is either rewritten smaller with the same picture, or left byte for byte as
 * it was, with exactly one message saying why. Each loop clears the fixture's collected messages
 * before its case.
 */
#include "app/automatic/automatic_mode.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/scratch_folder.h"
#include "platform/memory_stream.h"
#include "png/codec/animation_fixtures.h"
#include "png/codec/same_picture.h"
#include "png/corpus_files.h"
#include "png/ihdr_chunk.h"
#include "png/png_file_builder.h"
#include "png/png_image.h"
#include "png/shrink/sixteen_sets/chunk_policy.h"

namespace tavlo {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::WriteFile;
using testing::Bytes;
using testing::PngFileBuilder;
using testing::SplitChunks;

// A 16 x 16 palette picture with ancillary chunks, stored interlaced.
Bytes PalettePicture() {
    // Each row holds filter byte 0 (None) and then 16 palette indexes (x*y)%4, all within the four
    // palette entries.
    Bytes rows;
    for (int y = 0; y < 16; ++y) {
        rows.push_back(0);
        for (int x = 0; x < 16; ++x) rows.push_back(uint8_t((x * y) % 4));
    }
    Bytes interlaced;  // built by loading and saving interlaced through our own encoder
    PngImage image;
    // Built non-interlaced first: four 3-byte palette entries, a tRNS making entry 0 transparent,
    // and a tEXt after the image data.
    Bytes sequential = PngFileBuilder()
                           .Ihdr(16, 16, 8, 3)
                           .Chunk("PLTE", {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255})
                           .Chunk("tRNS", {0})
                           .Idat(rows)
                           .Chunk("tEXt", {'k', 0, 'v'})
                           .Iend()
                           .Build();
    MemoryReadStream in(sequential);
    image.LoadFromStream(in);
    MoveImageDataBeforeLast(image);  // tRNS stays ahead of the pixels, where it counts
    // Saving with interlace method 1 makes the stored file interlaced, which the mode then has to
    // undo.
    image.InterlaceMethod = 1;
    MemoryStream out;
    image.SaveToStream(out);
    return out.Bytes();
}

class AutomaticModeTest : public test::ScratchFolderTest {
  protected:
    // Runs the automatic mode; returns its result and collects its messages.
    RewriteOutcome Run(const fs::path& path) {
        // Text and error line are pushed together, so index i of both vectors belongs to the same
        // message.
        return RunAutomaticMode(path, [this](const AutomaticMessage& m) {
            messages_.push_back(m.Text);
            errorLines_.push_back(m.ErrorLine);
        });
    }

    std::vector<std::string> messages_;
    std::vector<std::string> errorLines_;
};

TEST_F(AutomaticModeTest, RewritesThePictureStrippedAndNonInterlaced) {
    // The uppercase extension still counts as PNG by name, since the run below must rewrite it.
    const fs::path path = folder_ / "picture.PNG";
    const Bytes original = PalettePicture();
    WriteFile(path, original);
    ASSERT_EQ(Run(path), RewriteOutcome::Rewritten);
    EXPECT_TRUE(messages_.empty());

    const Bytes written = ReadFile(path);
    std::vector<std::string> names;
    for (const auto& chunk : SplitChunks(written)) names.push_back(chunk.Name);
    // The tEXt chunk is gone, while PLTE and tRNS stay because they change the picture.
    EXPECT_EQ(names, (std::vector<std::string>{"IHDR", "PLTE", "tRNS", "IDAT", "IEND"}));
    // The IHDR data holds width (4 bytes), height (4), bit depth, colour type, compression and
    // filter, so byte 12 is the interlace method.
    EXPECT_EQ(SplitChunks(written)[0].Data[12], 0) << "interlace method";

    PngImage before, after;
    MemoryReadStream beforeStream(original), afterStream(written);
    before.LoadFromStream(beforeStream);
    after.LoadFromStream(afterStream);
    ASSERT_EQ(after.ErrorCode, NoError);
    const IhdrChunk& a = *before.Header();
    const IhdrChunk& b = *after.Header();
    // The decoded pixel buffers must match, so de-interlacing changed no pixel.
    EXPECT_EQ(Bytes(a.Bits, a.Bits + a.RowStride * a.Height),
              Bytes(b.Bits, b.Bits + b.RowStride * b.Height));
}

TEST_F(AutomaticModeTest, RefusalsLeaveFilesUntouched) {
    struct Case {
        const char* name;
        Bytes content;  // empty: no file
        RewriteOutcome want;
        const char* message;
    };
    const Bytes picture = PalettePicture();
    // The .gif and extensionless cases hold a real PNG and are refused by name alone. cut.png
    // lacks its last 12 bytes, which is the empty IEND chunk: length, name and CRC.
    const Case cases[] = {
        {"missing.png", {}, RewriteOutcome::NotFound, "File not found."},
        {"picture.gif", picture, RewriteOutcome::NotPngByName,
         "Automatic optimization works only for PNG images."},
        {"picture", picture, RewriteOutcome::NotPngByName,
         "Automatic optimization works only for PNG images."},
        {"text.png", Bytes{'h', 'e', 'l', 'l', 'o'}, RewriteOutcome::NotAPicture,
         "PNG Error: Invalid header."},
        {"cut.png", Bytes(picture.begin(), picture.end() - 12), RewriteOutcome::Damaged,
         "PNG Error: Unexpected end of image."},
    };
    for (const Case& c : cases) {
        messages_.clear();
        const fs::path path = folder_ / c.name;
        // Empty content means no file is written, which is how the missing case arises.
        if (!c.content.empty()) WriteFile(path, c.content);
        EXPECT_EQ(Run(path), c.want) << c.name;
        EXPECT_EQ(ExitStatusOf(c.want), 1) << c.name;
        EXPECT_EQ(messages_, std::vector<std::string>{c.message}) << c.name;
        if (!c.content.empty()) {
            EXPECT_EQ(ReadFile(path), c.content) << c.name;
        }
    }
    messages_.clear();
    // A folder gets its own outcome but the same message as a missing file.
    EXPECT_EQ(Run(folder_), RewriteOutcome::NotAFile) << "a folder is no file";
    EXPECT_EQ(messages_, std::vector<std::string>{"File not found."});
}

// Standard error names the file before words that do not name it, and
// shows a name's control characters escaped; the words stay as they are.
TEST_F(AutomaticModeTest, ErrorLinesNameTheFile) {
    const Bytes picture = PalettePicture();
    struct Case {
        const char* name;
        const char* shownName;
        Bytes content;  // empty: no file
        const char* words;
        bool named;  // the words hold the name
    };
    // Only the animated case's words start with the file's name. The last name holds a newline and
    // an escape character, which the error line must show as \n and \x1b.
    const Case cases[] = {
        {"missing.png", "missing.png", {}, "File not found.", false},
        {"picture.gif", "picture.gif", picture, "Automatic optimization works only for PNG images.",
         false},
        {"cut.png", "cut.png", Bytes(picture.begin(), picture.end() - 12),
         "PNG Error: Unexpected end of image.", false},
        {"moving.png", "moving.png", testing::AnimatedPng(testing::ThreeFrames()),
         " is animated; the automatic mode would keep only its first frame; the file was not "
         "changed.",
         true},
        {"new\nline\x1b.png", "new\\nline\\x1b.png", {}, "File not found.", false},
    };
    for (const Case& c : cases) {
        messages_.clear();
        errorLines_.clear();
        const fs::path path = folder_ / c.name;
        if (!c.content.empty()) WriteFile(path, c.content);
        Run(path);
        // The message is the path followed by the words when the words name the file, and the
        // words alone otherwise.
        EXPECT_EQ(messages_, std::vector<std::string>{(c.named ? path.string() : "") + c.words})
            << c.shownName;
        // The expected error line has the form "Tavlo: " then the escaped path, with ": " between
        // path and words only when the words do not start with the name.
        const std::string shown = (folder_ / c.shownName).string() + (c.named ? "" : ": ");
        EXPECT_EQ(errorLines_, std::vector<std::string>{"Tavlo: " + shown + c.words})
            << c.shownName;
    }
}

// Filtered rows (filter None) of a 16 x 16 picture with `bytesPerPixel`
// bytes a pixel, every byte from its position.
Bytes Rows(int bytesPerPixel, uint8_t (*byteAt)(int x, int y, int k)) {
    // With 3 bytes a pixel, each row is 1 + 48 = 49 bytes, 784 bytes for the 16 rows.
    Bytes rows;
    for (int y = 0; y < 16; ++y) {
        rows.push_back(0);
        for (int x = 0; x < 16; ++x) {
            for (int k = 0; k < bytesPerPixel; ++k) rows.push_back(byteAt(x, y, k));
        }
    }
    return rows;
}

Bytes Gama(uint32_t value) {
    // Big-endian, as gAMA stores its value; 100000 is a gamma of 1.0.
    return {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
}

Bytes ColourPicture(const Bytes& gama = {}) {
    PngFileBuilder builder;
    // 16 x 16 RGB at 8 bits; a gAMA, when given, comes before the image data.
    builder.Ihdr(16, 16, 8, 2);
    if (!gama.empty()) builder.Chunk("gAMA", gama);
    return builder
        .Idat(Rows(3, [](int x, int y, int k) { return uint8_t(x * 16 + y * 3 + k * 50); }))
        .Chunk("tEXt", {'k', 0, 'v'})
        .Iend()
        .Build();
}

Bytes Grey16Picture() {
    // The high byte is x*16+y and the low byte x, so the low bytes carry information of their own
    // and dropping them would change the picture.
    const Bytes rows = Rows(2, [](int x, int y, int k) { return uint8_t(k ? x : x * 16 + y); });
    return PngFileBuilder()
        .Ihdr(16, 16, 16, 0)
        .Idat(rows)
        .Chunk("tEXt", {'k', 0, 'v'})
        .Iend()
        .Build();
}

// The picture with one bit of its image data flipped (its CRC left as it
// was) where the window's loader, which stops at the last row, reads it
// without complaint; empty when no such bit exists.
Bytes FlippedBitTheLoaderMisses(const Bytes& picture) {
    // 8 signature bytes, 25 for the IHDR chunk (12 frame bytes plus 13 data bytes), and the IDAT's
    // 8-byte length and name: 41 is the first byte of the image data. This holds only while no
    // chunk sits between IHDR and IDAT.
    const size_t idatData = 8 + 25 + 8;
    // Starts at bit 16, past the two-byte zlib header, and tries bits up to byte 200.
    for (size_t bit = 8 * 2; bit < 8 * 200; ++bit) {
        Bytes flipped = picture;
        flipped[idatData + bit / 8] ^= uint8_t(1 << bit % 8);
        PngImage image;
        MemoryReadStream stream(flipped);
        image.LoadFromStream(stream);
        // The first flipped copy that still loads without an error is returned.
        if (image.ErrorCode == NoError) return flipped;
    }
    return {};
}

TEST_F(AutomaticModeTest, LeavesEveryFileItCannotRewriteFaithfully) {
    const Bytes flipped = FlippedBitTheLoaderMisses(ColourPicture());
    ASSERT_FALSE(flipped.empty());
    struct Case {
        const char* name;
        Bytes content;
        RewriteOutcome want;
        const char* message;  // a part of the one message
    };
    // Every case expects one message containing its fragment and "the file was not changed", with
    // the file's bytes untouched.
    const Case cases[] = {
        {"one flipped bit in the image data", flipped, RewriteOutcome::Damaged, "is damaged"},
        {"height 0", PngFileBuilder().Ihdr(16, 0, 8, 0).Idat({0, 1}).Iend().Build(),
         RewriteOutcome::Damaged, "is damaged (Invalid IHDR)"},
        {"16-bit samples with low bytes of their own", Grey16Picture(),
         RewriteOutcome::PictureWouldChange, "16 bits"},
        {"gamma 1.0", ColourPicture(Gama(100000)), RewriteOutcome::PictureWouldChange, "gamma"},
        {"gamma value 1", ColourPicture(Gama(1)), RewriteOutcome::PictureWouldChange, "gamma"},
    };
    for (const Case& c : cases) {
        messages_.clear();
        const fs::path path = folder_ / "picture.png";
        WriteFile(path, c.content);
        EXPECT_EQ(Run(path), c.want) << c.name;
        ASSERT_EQ(messages_.size(), 1u) << c.name;
        EXPECT_NE(messages_[0].find(c.message), std::string::npos)
            << c.name << ": " << messages_[0];
        EXPECT_NE(messages_[0].find("the file was not changed"), std::string::npos) << c.name;
        EXPECT_EQ(ReadFile(path), c.content) << c.name;
    }
    // A picture that would change exits with 2, a damaged one with 1.
    EXPECT_EQ(ExitStatusOf(RewriteOutcome::PictureWouldChange), 2);
    EXPECT_EQ(ExitStatusOf(RewriteOutcome::Damaged), 1);
}

// The automatic mode holds one picture: an animation, with its default image
// a frame or hidden, stays as it is.
TEST_F(AutomaticModeTest, LeavesAnimationsUntouched) {
    // Both variants are checked: the default image is either a frame of the animation or hidden.
    for (const bool hidden : {false, true}) {
        messages_.clear();
        const Bytes animated = testing::AnimatedPng(testing::ThreeFrames(hidden));
        const fs::path path = folder_ / "moving.png";
        WriteFile(path, animated);
        const RewriteOutcome outcome = Run(path);
        EXPECT_EQ(outcome, RewriteOutcome::Animated);
        EXPECT_EQ(ExitStatusOf(outcome), 2);
        EXPECT_EQ(messages_,
                  std::vector<std::string>{
                      path.string() + " is animated; the automatic mode would keep only its first "
                                      "frame; the file was not changed."});
        EXPECT_EQ(ReadFile(path), animated);
    }
}

TEST_F(AutomaticModeTest, RewritesOnlyWhatStaysTheSamePictureAndGetsSmaller) {
    for (const auto& [name, content] : std::vector<std::pair<std::string, Bytes>>{
             {"palette with tRNS, interlaced", PalettePicture()},
             {"colour without gamma", ColourPicture()},
         }) {
        messages_.clear();
        const fs::path path = folder_ / "picture.png";
        WriteFile(path, content);
        ASSERT_EQ(Run(path), RewriteOutcome::Rewritten) << name;
        const Bytes written = ReadFile(path);
        // A rewrite has to be strictly smaller than the original.
        EXPECT_LT(written.size(), content.size()) << name;
        MemoryReadStream before(content), after(written);
        EXPECT_EQ(ComparePictureFiles(before, after), PictureMatch::Same) << name;

        // What the mode wrote cannot get smaller again: it stays, and that is no failure.
        EXPECT_EQ(Run(path), RewriteOutcome::AlreadySmallest) << name;
        EXPECT_EQ(ExitStatusOf(RewriteOutcome::AlreadySmallest), 0);
        EXPECT_EQ(ReadFile(path), written) << name;
        ASSERT_FALSE(messages_.empty());
        EXPECT_NE(messages_.back().find("already as small"), std::string::npos) << messages_.back();
    }
}

// Over every picture of both corpora: a file is either rewritten smaller with
// exactly its picture, or left byte for byte as it was.
TEST_F(AutomaticModeTest, NeverChangesAPictureOfTheCorpora) {
    std::vector<fs::path> files;
    for (const fs::path& folder : {testing::kOwnCorpus, testing::kPublishedPngSuite}) {
        const std::vector<fs::path> pngs = testing::PngFilesIn(folder);
        files.insert(files.end(), pngs.begin(), pngs.end());
    }
    int rewritten = 0;
    for (const fs::path& source : files) {
        const Bytes original = ReadFile(source);
        const fs::path path = folder_ / "picture.png";
        // Each corpus file is copied over the same scratch path, replacing the previous one.
        WriteFile(path, original);
        const RewriteOutcome result = Run(path);
        const Bytes after = ReadFile(path);
        if (result != RewriteOutcome::Rewritten) {
            // Any outcome other than a rewrite must leave the bytes exactly as they were.
            EXPECT_EQ(after, original) << source;
            continue;
        }
        ++rewritten;
        EXPECT_LT(after.size(), original.size()) << source;
        MemoryReadStream a(original), b(after);
        EXPECT_EQ(ComparePictureFiles(a, b), PictureMatch::Same) << source;
    }
    // At least one file must be rewritten, so refusing everything cannot pass.
    EXPECT_GT(rewritten, 0);
}

}  // namespace
}  // namespace tavlo
