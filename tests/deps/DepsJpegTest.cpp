// libjpeg-turbo (IJG 6b API): an image compressed to memory decompresses to
// about the same colours.
#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace {

constexpr int kSize = 16;
constexpr JSAMPLE kLeft[3] = {200, 40, 30};  // columns 0-7
constexpr JSAMPLE kRight[3] = {30, 60, 190}; // columns 8-15

// Errors longjmp out of the library instead of ending the process.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

void ErrorExit(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}

void Quiet(j_common_ptr) {}

// Returns a malloc'ed JPEG file in *out (free it), or false.
bool Compress(unsigned char** out, unsigned long* outSize)
{
    JSAMPLE image[kSize][kSize * 3];
    for (auto& row : image)
        for (int x = 0; x < kSize; x++)
            for (int c = 0; c < 3; c++)
                row[x * 3 + c] = x < kSize / 2 ? kLeft[c] : kRight[c];

    jpeg_compress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = ErrorExit;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, out, outSize);
    cinfo.image_width = kSize;
    cinfo.image_height = kSize;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    for (auto& row : image) {
        JSAMPROW rowPtr = row;
        jpeg_write_scanlines(&cinfo, &rowPtr, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

// Decompresses an RGB image of kSize x kSize into pixels, or returns false.
bool Decompress(const unsigned char* data, unsigned long size, JSAMPLE (*pixels)[kSize * 3])
{
    jpeg_decompress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = ErrorExit;
    err.mgr.output_message = Quiet;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, const_cast<unsigned char*>(data), size);
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    if (cinfo.output_width != kSize || cinfo.output_height != kSize ||
        cinfo.output_components != 3) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW rowPtr = pixels[cinfo.output_scanline];
        jpeg_read_scanlines(&cinfo, &rowPtr, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

} // namespace

TEST(Deps, JpegCompressesAndDecompresses)
{
    unsigned char* file = nullptr;
    unsigned long fileSize = 0;
    ASSERT_TRUE(Compress(&file, &fileSize));
    ASSERT_GT(fileSize, 100u);
    EXPECT_EQ(0xFF, file[0]);
    EXPECT_EQ(0xD8, file[1]);

    JSAMPLE pixels[kSize][kSize * 3] = {};
    EXPECT_TRUE(Decompress(file, fileSize, pixels));
    // Away from the edge between the halves, the colours come back within a
    // few steps.
    for (int y : {1, 8, 14}) {
        for (int c = 0; c < 3; c++) {
            EXPECT_NEAR(kLeft[c], pixels[y][2 * 3 + c], 8) << "y " << y << " c " << c;
            EXPECT_NEAR(kRight[c], pixels[y][13 * 3 + c], 8) << "y " << y << " c " << c;
        }
    }

    // A file cut short of its header fails through error_exit.
    EXPECT_FALSE(Decompress(file, 20, pixels));
    std::free(file);
}
