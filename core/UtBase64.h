// Base64 (the standard alphabet with "=" padding) for binary values carried
// inside text, with optional line feeds after every line of characters.
#pragma once
#include <cstdint>

// Room needed to encode n bytes: 4 characters per 3 bytes (rounded up),
// plus one line feed per full line when lineLength is not 0; lines hold
// lineLength rounded up to a multiple of 4 characters.
uint32_t R0Base64GetEncodedLength(int32_t n, uint16_t lineLength);

// Bytes that decoding n characters can give at most: 3 per 4, rounded up.
uint32_t R0Base64GetDecodedLength(int32_t n);

// Bytes written (characters and line feeds, no terminator); 0 when n is not
// positive or the output is too small.
int32_t R0Base64Encode(const void* data, int32_t n, uint16_t lineLength, char* output, int32_t outputSize);

// Bytes written; characters outside the alphabet are skipped and the first
// "=" ends the text. 0 when the output is too small.
int32_t R0Base64Decode(const char* text, int32_t n, void* output, int32_t outputSize);
