/*
 * Checks that the three big-endian helpers agree on one table of cases: reading a 4-byte buffer,
 * putting a value into one, and writing to a memory stream, which must give exactly four bytes in
 * the same order.
 */
#include "platform/big_endian.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "platform/memory_stream.h"
#include "platform/stream.h"

namespace tavlo {
namespace {

// One value with its bytes most significant first, as all three forms must produce them.
struct BigEndianCase {
    uint32_t value;
    std::array<uint8_t, 4> bytes;
};

// High bits in every byte catch a byte widened with its sign.
constexpr BigEndianCase kBigEndianCases[] = {
    {0x00000000, {0x00, 0x00, 0x00, 0x00}}, {0x01020304, {0x01, 0x02, 0x03, 0x04}},
    {0x89ABCDEF, {0x89, 0xAB, 0xCD, 0xEF}}, {0xFFFFFFFF, {0xFF, 0xFF, 0xFF, 0xFF}},
    {0x00000080, {0x00, 0x00, 0x00, 0x80}},
};

TEST(BigEndianTest, BufferAndStreamFormsAgree) {
    for (const BigEndianCase& c : kBigEndianCases) {
        EXPECT_EQ(ReadBigEndian32(c.bytes.data()), c.value) << std::hex << c.value;
        std::array<uint8_t, 4> put{};
        PutBigEndian32(put.data(), c.value);
        EXPECT_EQ(put, c.bytes) << std::hex << c.value;

        MemoryStream stream;
        WriteUint32BigEndian(stream, c.value);
        ASSERT_EQ(stream.Size(), 4u);
        EXPECT_TRUE(std::equal(c.bytes.begin(), c.bytes.end(), stream.Bytes().begin()));
    }
}

}  // namespace
}  // namespace tavlo
