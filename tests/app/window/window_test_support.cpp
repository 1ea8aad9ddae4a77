/*
 * Builds small image files in memory for the window tests and drives the window through Qt events.
 * TestPng and PatternPng assemble PNGs through PngFileBuilder, from all-zero filtered rows or a
 * byte pattern, while TestGif and TestBmp write every byte themselves. WriteFile puts such bytes
 * on disk, DropPaths sends a drag-enter and then a drop for paths, and the last two helpers read
 * chunk names back from the list box or the loaded image.
 */
#include "window_test_support.h"

#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QListWidget>
#include <QMimeData>
#include <QUrl>

#include "png/codec/row_decoder.h"
#include "png/png_file_builder.h"
#include "png/png_image.h"

namespace tavlo::testing {

namespace {

Bytes FilteredZeroRows(uint32_t width, uint32_t height, uint8_t depth, uint8_t colourType) {
    // Bits per row, rounded up to whole bytes: width 3, depth 8 and one sample per pixel give 3
    // bytes.
    uint32_t rowBytes = (width * depth * SamplesPerPixel(colourType) + 7) / 8;
    // Each row gets one extra leading filter-type byte, so every row here is filter zero with
    // all-zero samples.
    return Bytes(size_t(rowBytes + 1) * height, 0);
}

Bytes ChunkData(const std::string& name) {
    if (name == "PLTE") return {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};
    if (name == "tRNS") return {0, 128};
    if (name == "tEXt") return {'T', 'i', 't', 'l', 'e', 0, 'x'};
    if (name == "tIME") return {0x07, 0xEA, 1, 2, 3, 4, 5};
    if (name == "gAMA") return {0, 0, 0xB1, 0x8F};
    if (name == "cHRM") return Bytes(32, 1);
    return {1, 2, 3};
}

void AppendLittleEndian(Bytes& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

// LZW codes of 3 bits, packed from the lowest bit up. A clear code before
// every second pixel keeps the code size at 3, so no dictionary is needed.
Bytes GifPixelCodes(int pixelCount) {
    std::vector<uint8_t> codes;
    for (int i = 0; i < pixelCount; ++i) {
        // With a minimum code size of 2, code 4 is the clear code and 5, pushed after the loop,
        // the end code. Three pixels give codes 4,0,1,4,2,5.
        if (i % 2 == 0) codes.push_back(4);
        codes.push_back(uint8_t(i % 4));
    }
    codes.push_back(5);
    // Rounds the bits up to bytes: 6 codes take 18 bits, so 3 bytes.
    Bytes packed((codes.size() * 3 + 7) / 8, 0);
    for (size_t i = 0; i < codes.size(); ++i) {
        for (int bit = 0; bit < 3; ++bit) {
            size_t at = i * 3 + size_t(bit);
            if (codes[i] >> bit & 1) packed[at / 8] |= uint8_t(1 << (at % 8));
        }
    }
    return packed;
}

}  // namespace

Bytes TestPng(const std::vector<std::string>& order, uint32_t width, uint32_t height, uint8_t depth,
              uint8_t colourType) {
    PngFileBuilder builder;
    for (const std::string& name : order) {
        if (name == "IHDR") {
            builder.Ihdr(width, height, depth, colourType);
        } else if (name == "IDAT") {
            builder.Idat(FilteredZeroRows(width, height, depth, colourType));
        } else {
            builder.Chunk(name, ChunkData(name));
        }
    }
    return builder.Build();
}

Bytes PatternPng(uint8_t depth, uint8_t colourType, std::optional<uint32_t> gamma, uint32_t width,
                 uint32_t height) {
    Bytes rows = FilteredZeroRows(width, height, depth, colourType);
    // Each row's stride includes its filter byte, so offsets divisible by the stride are filter
    // bytes and stay zero.
    const size_t stride = rows.size() / height;
    for (size_t at = 0; at < rows.size(); ++at) {
        // Mixing in the row index makes the rows differ from one another as well as from byte to
        // byte.
        if (at % stride != 0) rows[at] = uint8_t(at * 37 + at / stride * 11);
    }
    PngFileBuilder builder;
    builder.Ihdr(width, height, depth, colourType);
    if (gamma) {
        builder.Chunk("gAMA", {uint8_t(*gamma >> 24), uint8_t(*gamma >> 16), uint8_t(*gamma >> 8),
                               uint8_t(*gamma)});
    }
    return builder.Idat(rows).Iend().Build();
}

Bytes TestGif(uint16_t width, uint16_t height, int frames) {
    Bytes gif = {'G', 'I', 'F', '8', '7', 'a'};
    AppendLittleEndian(gif, width, 2);
    AppendLittleEndian(gif, height, 2);
    // Flag 0x81 sets a global table with size field 1, which means 2^(1+1) = 4 entries, followed
    // by a background index and an aspect byte of zero.
    gif.insert(gif.end(), {0x81, 0, 0});  // a global table of 4 colours
    gif.insert(gif.end(), {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255});
    for (int frame = 0; frame < frames; ++frame) {
        gif.push_back(0x2C);
        // The frame's left and top positions, two bytes each, both zero.
        AppendLittleEndian(gif, 0, 4);
        AppendLittleEndian(gif, width, 2);
        AppendLittleEndian(gif, height, 2);
        gif.insert(gif.end(), {0, 2});  // no local table; minimum code size 2
        Bytes codes = GifPixelCodes(width * height);
        // Image data goes out in sub-blocks of at most 255 bytes, each preceded by its length, and
        // the zero byte after the loop ends them.
        for (size_t at = 0; at < codes.size(); at += 255) {
            size_t count = std::min<size_t>(255, codes.size() - at);
            gif.push_back(uint8_t(count));
            gif.insert(gif.end(), codes.begin() + long(at), codes.begin() + long(at + count));
        }
        gif.push_back(0);
    }
    gif.push_back(0x3B);
    return gif;
}

Bytes TestBmp(int32_t width, int32_t height) {
    // Each BMP row is padded to a multiple of 4 bytes: width 3 gives 9 bytes, stored as 12.
    uint32_t stride = (uint32_t(width) * 3 + 3) & ~3u;
    uint32_t pixelBytes = stride * uint32_t(height);
    Bytes bmp = {'B', 'M'};
    // The file size is the 54-byte header (14 file bytes plus the 40-byte info header) plus the
    // pixel bytes.
    AppendLittleEndian(bmp, 54 + pixelBytes, 4);
    AppendLittleEndian(bmp, 0, 4);
    AppendLittleEndian(bmp, 54, 4);
    AppendLittleEndian(bmp, 40, 4);
    AppendLittleEndian(bmp, uint32_t(width), 4);
    AppendLittleEndian(bmp, uint32_t(height), 4);
    AppendLittleEndian(bmp, 1, 2);
    AppendLittleEndian(bmp, 24, 2);
    for (int field = 0; field < 6; ++field) AppendLittleEndian(bmp, 0, 4);
    for (uint32_t i = 0; i < pixelBytes; ++i) bmp.push_back(uint8_t(i * 37));
    return bmp;
}

QString WriteFile(const QTemporaryDir& dir, const QString& name, const Bytes& bytes) {
    QString path = dir.filePath(name);
    QFile file(path);
    // When the file cannot be opened, nothing is written, but the path is still returned.
    if (file.open(QIODevice::WriteOnly)) {
        file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    }
    return path;
}

Qt::DropAction DropPaths(QWidget& target, const QStringList& paths, Qt::DropActions offered) {
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
    data.setUrls(urls);
    const QPoint at = target.rect().center();
    QDragEnterEvent enter(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &enter);
    // Without acceptance at drag-enter, no drop event is sent at all.
    if (!enter.isAccepted()) return Qt::IgnoreAction;
    QDropEvent drop(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &drop);
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}

std::unique_ptr<MainForm> MakeForm(FakeDialogs& dialogs, const QStringList& arguments) {
    // The program name goes first, so arguments arrive as they would after it on a command line.
    return NewMainForm(dialogs, QStringList{"tavlo"} + arguments);
}

QStringList ListedChunks(QWidget& form) {
    QStringList names;
    auto* list = Find<QListWidget>(form, "ChunkList");
    // A missing list box gives an empty list instead of a crash.
    for (int i = 0; list && i < list->count(); ++i) names << list->item(i)->text();
    return names;
}

QStringList ImageChunks(MainForm& form) {
    QStringList names;
    for (const auto& chunk : form.Image().Chunks) names << QString::fromStdString(chunk->Name);
    return names;
}

}  // namespace tavlo::testing
