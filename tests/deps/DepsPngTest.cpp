// libpng 1.6: an image written to memory reads back with the same pixels.
// Errors longjmp to png_jmpbuf, so the functions that set it hold only
// plain data.
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <vector>

namespace {

constexpr int kWidth = 3, kHeight = 2;
constexpr png_byte kPixels[kHeight][kWidth * 3] = {
    {255, 0, 0, 0, 255, 0, 0, 0, 255},
    {0, 0, 0, 128, 128, 128, 255, 255, 255},
};

// Borrows the bytes and keeps the read position, so each reading of a file needs a fresh reader
// starting at 0.
struct MemReader {
    const std::vector<png_byte>* bytes;
    size_t at;
};

void WriteToVector(png_structp png, png_bytep data, png_size_t size)
{
    auto* out = static_cast<std::vector<png_byte>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}

void ReadFromVector(png_structp png, png_bytep data, png_size_t size)
{
    auto* in = static_cast<MemReader*>(png_get_io_ptr(png));
    // A read that ends exactly at the last byte is fine. png_error does not return, so the copy
    // below is never reached with too large a size.
    if (in->at + size > in->bytes->size())
        png_error(png, "read past end");
    std::memcpy(data, in->bytes->data() + in->at, size);
    in->at += size;
}

bool WritePng(std::vector<png_byte>* out)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // A null info covers both failures, as it is also null when png could not be created. The
    // destroy call accepts a null png.
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Set before the first call that may raise an error, and after both pointers have their final
    // values, so that they are still valid for the clean-up after a jump.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, WriteToVector, nullptr);
    png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (const auto& row : kPixels)
        png_write_row(png, row);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// Errors go back to png_jmpbuf without a word on stderr.
void QuietError(png_structp png, png_const_charp)
{
    // An error handler must not return to libpng, so it jumps to the setjmp in ReadPng.
    png_longjmp(png, 1);
}

void QuietWarning(png_structp, png_const_charp) {}

// Reads an 8-bit RGB image of kWidth x kHeight into rows.
bool ReadPng(MemReader* in, png_byte (*rows)[kWidth * 3])
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, QuietError,
                                             QuietWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, in, ReadFromVector);
    png_read_info(png, info);
    // The rows have a fixed size, so the header is checked before any pixel is read: a wider or
    // 16-bit image would write past them.
    bool ok = png_get_image_width(png, info) == kWidth &&
              png_get_image_height(png, info) == kHeight &&
              png_get_color_type(png, info) == PNG_COLOR_TYPE_RGB &&
              png_get_bit_depth(png, info) == 8;
    if (ok) {
        for (int y = 0; y < kHeight; y++)
            png_read_row(png, rows[y], nullptr);
        // Reads on to the end chunk, so a file cut behind its pixels fails as well.
        png_read_end(png, nullptr);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return ok;
}

} // namespace

TEST(Deps, PngWritesAndReadsPixels)
{
    // Compares the version of the header compiled against with that of the library actually
    // running.
    EXPECT_STREQ(PNG_LIBPNG_VER_STRING, png_get_libpng_ver(nullptr));

    std::vector<png_byte> file;
    ASSERT_TRUE(WritePng(&file));
    ASSERT_GT(file.size(), 8u);
    EXPECT_EQ(0, png_sig_cmp(file.data(), 0, 8));

    MemReader in{&file, 0};
    png_byte rows[kHeight][kWidth * 3] = {};
    ASSERT_TRUE(ReadPng(&in, rows));
    EXPECT_EQ(0, std::memcmp(rows, kPixels, sizeof rows));

    // A cut file fails through png_jmpbuf rather than aborting.
    std::vector<png_byte> cut(file.begin(), file.begin() + file.size() / 2);
    // Half the file runs out while libpng still wants data, so ReadFromVector raises the error and
    // ReadPng returns false through its setjmp.
    MemReader cutIn{&cut, 0};
    EXPECT_FALSE(ReadPng(&cutIn, rows));
}
