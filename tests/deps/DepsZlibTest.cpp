// zlib (Debian's MinGW build): a buffer deflated here inflates back unchanged.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

TEST(Deps, ZlibDeflatesAndInflates)
{
    std::string text;
    for (int i = 0; i < 200; i++)
        text += "Sumquest counts " + std::to_string(i) + " apples. ";

    std::vector<Bytef> packed(compressBound(text.size()));
    // Goes in as the buffer's capacity, the worst case from compressBound, and comes back as the
    // length really used.
    uLongf packedSize = packed.size();
    ASSERT_EQ(Z_OK, compress2(packed.data(), &packedSize,
                              reinterpret_cast<const Bytef*>(text.data()), text.size(),
                              Z_BEST_COMPRESSION));
    EXPECT_LT(packedSize, text.size() / 4);

    z_stream zs{};
    ASSERT_EQ(Z_OK, inflateInit(&zs));
    // The spare 16 bytes leave room for output longer than the original, which the comparison
    // would then reveal.
    std::string back(text.size() + 16, '\0');
    zs.next_in = packed.data();
    zs.avail_in = packedSize;
    zs.next_out = reinterpret_cast<Bytef*>(back.data());
    zs.avail_out = back.size();
    // All input and enough room are given at once, so a single call must reach the stream's end.
    EXPECT_EQ(Z_STREAM_END, inflate(&zs, Z_FINISH));
    back.resize(zs.total_out);
    inflateEnd(&zs);

    EXPECT_EQ(text, back);
    EXPECT_STREQ(ZLIB_VERSION, zlibVersion());
}
