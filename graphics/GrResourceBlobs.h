// The preparations of the graphics services' resource blobs: each turns a
// stored blob of length bytes into its run-time form in place, once.
// 1 when the blob was prepared already, else 0.
#pragma once
#include <cstdint>

int R0GrObjectBlobPrepare(void* blob, uint32_t length);    // draw objects (R0GrObject.cpp)
int R0MaterialBlockPrepare(void* blob, uint32_t length);   // material blocks (R0MaterialBlock.cpp)
int R0TextureBlockPrepare(void* blob, uint32_t length);    // texture blocks (R0TextureRecord.cpp)
int R0PixelMapBlockPrepare(void* blob, uint32_t length);   // pixel maps (R0PixelMap.cpp)
int R0GrFontResourcePrepare(void* blob, uint32_t length);  // fonts (R0GrFont.cpp)
