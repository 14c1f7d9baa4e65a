// Base64 encoding and decoding. Both check the room left before every store,
// so neither writes past the output whatever the input holds.
#include "UtBase64.h"

#include <cstring>

// Turns bytes into Base64 text and back. The encoder takes three bytes at a time and looks up four
// characters in this table; the decoder maps characters back through DecodeValue and emits three
// bytes per four values. Line feeds put in by the encoder map to -1 there and are skipped. The two
// length functions let a caller size the output buffer beforehand.
static const char s_alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The 6-bit value of an alphabet character, or -1.
static int DecodeValue(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

uint32_t R0Base64GetEncodedLength(int32_t n, uint16_t lineLength) {
  if (n <= 0) return 0;
  uint32_t length = 4 * ((uint32_t(n) + 2) / 3);
  if (lineLength != 0) {
    // The encoder breaks only after whole groups, so a line length of 6 acts as 8. Ten bytes then
    // make 16 characters plus 16 / 8 = 2 feeds, 18 in all, the last line's feed included.
    uint32_t line = (uint32_t(lineLength) + 3) & ~3u;
    length += length / line;
  }
  return length;
}

uint32_t R0Base64GetDecodedLength(int32_t n) {
  if (n <= 0) return 0;
  return 3 * ((uint32_t(n) + 3) / 4);
}

int32_t R0Base64Encode(const void* data, int32_t n, uint16_t lineLength, char* output, int32_t outputSize) {
  if (n <= 0) return 0;
  const uint8_t* in = static_cast<const uint8_t*>(data);
  int32_t written = 0;
  uint32_t lineCount = 0;
  for (int32_t at = 0; at < n; at += 3) {
    int32_t left = n - at;
    // The last group reads its missing bytes as 0 without touching memory
    // past the input.
    uint8_t group[3] = {0, 0, 0};
    memcpy(group, in + at, left < 3 ? size_t(left) : 3);
    if (outputSize - written < 4) return 0;
    char* out = output + written;
    // A single input byte 0x4D gives the indexes 19 and 16, so its group reads TQ==.
    out[0] = s_alphabet[group[0] >> 2];
    out[1] = s_alphabet[((group[0] & 0x03) << 4) | (group[1] >> 4)];
    out[2] = left >= 2 ? s_alphabet[((group[1] & 0x0F) << 2) | (group[2] >> 6)] : '=';
    out[3] = left >= 3 ? s_alphabet[group[2] & 0x3F] : '=';
    written += 4;
    lineCount += 4;
    if (lineLength != 0 && lineCount >= lineLength) {
      if (outputSize - written < 1) return 0;
      output[written++] = '\n';
      lineCount = 0;
    }
  }
  return written;
}

int32_t R0Base64Decode(const char* text, int32_t n, void* output, int32_t outputSize) {
  uint8_t* out = static_cast<uint8_t*>(output);
  int32_t written = 0;
  uint32_t values[4];
  int collected = 0;
  for (int32_t i = 0; i < n; ++i) {
    if (text[i] == '=') {
      // Padding: a partial group gives what its values hold.
      int32_t bytes = collected == 0 ? 0 : collected == 3 ? 2 : 1;
      // Slots not yet filled are zeroed because values starts uninitialised. Two collected values
      // give one byte and three give two: for TQ==, 19 and 16 give (19 << 2) | (16 >> 4) = 77,
      // which is 0x4D.
      if (collected < 2) values[1] = 0;
      if (collected < 3) values[2] = 0;
      if (outputSize - written < bytes) return 0;
      if (bytes >= 1) out[written++] = uint8_t((values[0] << 2) | (values[1] >> 4));
      if (bytes == 2) out[written++] = uint8_t((values[1] << 4) | (values[2] >> 2));
      return written;
    }
    int value = DecodeValue(text[i]);
    if (value < 0) continue;
    values[collected++] = uint32_t(value);
    if (collected < 4) continue;
    // Nothing is undone on this return: groups decoded earlier stay in output although the result
    // is 0.
    if (outputSize - written < 3) return 0;
    out[written++] = uint8_t((values[0] << 2) | (values[1] >> 4));
    out[written++] = uint8_t((values[1] << 4) | (values[2] >> 2));
    out[written++] = uint8_t((values[2] << 6) | values[3]);
    collected = 0;
  }
  return written;
}
