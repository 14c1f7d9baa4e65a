// Image file readers: TGA, PNG, JPEG and BMP from an open memory file at
// the image's start. The 32-bit readers return width x height pixels of
// R, G, B, A bytes, rows top to bottom, in a block from the library's
// memory hook (the caller frees it with PR_MemFree), or null for a file
// they do not accept: a wrong signature, a form or depth they cannot read,
// a size the bytes held cannot carry, or a truncated file.
#pragma once
#include "PR_Surface.h"

#include <cstdint>

struct R0MemFile;
struct jpeg_decompress_struct;

uint8_t* PR_ReadTGA(R0MemFile* file, int* width, int* height);
uint8_t* PR_ReadPNG(R0MemFile* file, int* width, int* height);
uint8_t* PR_ReadJPEG(R0MemFile* file, int* width, int* height);
uint8_t* PR_ReadBMP32(R0MemFile* file, int* width, int* height);
// An 8-bit BMP (1, 4 or 8 bits a pixel) as an 8-bit scratch surface of
// palette indices and its palette: 256 entries of R, G, B, each 0 to 63.
PR_Surface PR_ReadBMP8(R0MemFile* file, uint8_t palette[768], int* width, int* height);
// Bits per pixel of an uncompressed BMP, else 0; the position is kept.
int16_t PR_GetBMPBitCount(R0MemFile* file);
// Writes an 8-bit surface and its 6-bit palette as a BMP file: 0, or 1
// when the file cannot be made.
int PR_WriteBMP8(const char* path, PR_Surface surface, const uint8_t palette[768]);

// The data source of the JPEG reader over a memory file. A file that ends
// too early is finished with an end-of-image marker and marked truncated.
void PR_JpegInitFileSource(jpeg_decompress_struct* decompressor, R0MemFile* file);
bool PR_JpegSourceTruncated(jpeg_decompress_struct* decompressor);
