#include "platform/memory_stream.h"

#include <gtest/gtest.h>

namespace tavlo {
namespace {

TEST(MemoryStreamTest, WritesReadsAndSeeks) {
    MemoryStream stream;
    stream.Write("abcdef", 6);
    EXPECT_EQ(stream.Size(), 6u);
    ASSERT_TRUE(stream.SetPosition(2));
    char buffer[8] = {};
    EXPECT_EQ(stream.Read(buffer, 8), 4u);
    EXPECT_STREQ(buffer, "cdef");
    EXPECT_EQ(stream.Read(buffer, 1), 0u);
    EXPECT_FALSE(stream.SetPosition(7));
    EXPECT_EQ(stream.Remaining(), 0u);
}

TEST(MemoryStreamTest, CountingStreamOnlyCounts) {
    CountingStream stream;
    stream.Write(nullptr, 100);
    stream.Write(nullptr, 23);
    EXPECT_EQ(stream.Size(), 123u);
}

}  // namespace
}  // namespace tavlo
