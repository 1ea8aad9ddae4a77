// Built with the chunk layer alone, without the held picture above it: this
// program links only while the chunk layer needs nothing of that layer.
#include <gtest/gtest.h>

#include "platform/memory_stream.h"
#include "png/ihdr_chunk.h"
#include "png/png_image.h"
#include "png_file_builder.h"

namespace tavlo {
namespace {

using testing::Bytes;
using testing::kTinyGreyRows;
using testing::PngFileBuilder;

// Nobody hands the chunk layer a codec for the image data here, so it reads
// and writes that chunk as it stands, and decodes no pixels.
TEST(ChunkLayerAlone, WritesTheImageDataBackAsItWasRead) {
    const Bytes file = PngFileBuilder().Ihdr(1, 1, 8, 0).Idat(kTinyGreyRows).Iend().Build();
    PngImage image;
    MemoryReadStream input(file);
    ASSERT_TRUE(image.LoadFromStream(input));
    EXPECT_EQ(image.ErrorCode, NoError);
    ASSERT_NE(image.FindChunk("IDAT"), nullptr);
    EXPECT_EQ(image.FindChunk("IDAT")->DataSize, PngFileBuilder::Deflate(kTinyGreyRows).size());

    MemoryStream saved;
    image.SaveToStream(saved);
    EXPECT_EQ(saved.Bytes(), file);
}

}  // namespace
}  // namespace tavlo
