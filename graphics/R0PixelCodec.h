// Channel tables of the pixel formats and the blend of one colour over a
// pixel's channels: the one definition that single-pixel blends and the
// rectangle copies share. The tables hold exactly what R0PixelRead and
// R0PixelWrite compute (truncated scales both ways), so a copy loop reads
// and writes pixels without a division or a format lookup per pixel.
#pragma once
#include <cstdint>
#include <cstring>

#include "R0PixelFormat.h"

// The copy loops need these inlined whatever the unit's size.
#define R0_PIXEL_INLINE inline __attribute__((always_inline))

struct R0PixelCodec {
  uint32_t bytes;  // 0 for a format without pixels
  uint32_t mask[4], shift[4];
  uint8_t toByte[4][256];     // a channel's value (at most 255) as 0 to 255
  uint32_t fromByte[4][256];  // 0 to 255 as the channel's bits in place
};

// The codec of the format, built on first use; null past the format table.
const R0PixelCodec* R0PixelCodecGet(uint32_t format);

// A codec's masks and shifts held by value with its tables: copy loops keep
// one in a local, so that their byte stores, which may alias anything, do
// not make them read the masks again for every pixel.
struct R0PixelCodecView {
  uint32_t mask[4], shift[4];
  const uint8_t (*toByte)[256];
  const uint32_t (*fromByte)[256];
  explicit R0PixelCodecView(const R0PixelCodec& c) : toByte(c.toByte), fromByte(c.fromByte) {
    for (int i = 0; i < 4; ++i) mask[i] = c.mask[i], shift[i] = c.shift[i];
  }
};

R0_PIXEL_INLINE uint32_t R0PixelCodecLoad(uint32_t bytes, const uint8_t* p) {
  switch (bytes) {
    case 1: return p[0];
    case 2: return uint32_t(p[0] | p[1] << 8);
    case 3: return uint32_t(p[0] << 16 | p[1] << 8 | p[2]);  // byte 0 is red
    case 4: { uint32_t v; memcpy(&v, p, 4); return v; }
    default: return 0;
  }
}

// Red, green, blue and alpha (-1 without an alpha channel), as R0PixelRead.
template <uint32_t Bytes, typename Codec> R0_PIXEL_INLINE void R0PixelCodecRead(const Codec& c, const uint8_t* p, int out[4]) {
  const uint32_t value = R0PixelCodecLoad(Bytes, p);
  for (int i = 0; i < 3; ++i) out[i] = c.mask[i] ? c.toByte[i][(value & c.mask[i]) >> c.shift[i]] : 0;
  out[3] = c.mask[3] ? c.toByte[3][(value & c.mask[3]) >> c.shift[3]] : -1;
}

// As R0PixelWrite: channels 0 to 255, alpha -1 keeping the pixel's own.
template <uint32_t Bytes, typename Codec> R0_PIXEL_INLINE void R0PixelCodecWrite(const Codec& c, uint8_t* p, int r, int g, int b, int a) {
  if (a == -1 && c.mask[3]) a = c.toByte[3][(R0PixelCodecLoad(Bytes, p) & c.mask[3]) >> c.shift[3]];
  if (Bytes == 1) {
    p[0] = uint8_t(a < 0 ? 0 : a);  // a one-byte pixel holds alpha alone
    return;
  }
  if (Bytes == 3) {
    p[0] = uint8_t(r), p[1] = uint8_t(g), p[2] = uint8_t(b);
    return;
  }
  uint32_t packed = c.fromByte[0][r & 0xFF] | c.fromByte[1][g & 0xFF] | c.fromByte[2][b & 0xFF];
  if (a >= 0) packed |= c.fromByte[3][a & 0xFF];
  if (Bytes == 2) p[0] = uint8_t(packed), p[1] = uint8_t(packed >> 8);
  else memcpy(p, &packed, 4);
}

// The blit state a blend reads: the flags and the blend alpha of mode 6.
struct R0BlendState {
  uint32_t flags;
  uint8_t blendAlpha;
};
R0BlendState R0SurfaceGetBlendState();

// Colour mode 4: the destination lit toward the screen of the two colours
// as its grey value rises from 128 to 168.
inline int R0BlendScreen(int given, int destination, int grey) {
  const int screen = 255 - int(unsigned(255 - given) * unsigned(255 - destination) / 255);
  if (grey <= 128) return destination;
  if (grey >= 168) return screen;
  const float t = float(grey - 128) * 0.025f;
  return int(float(destination) * (1 - t) + float(screen) * t);
}

inline int R0BlendMix(unsigned given, unsigned destination, unsigned o) {
  return int((o * given + (255 - o) * destination) / 255);
}

// The colour r, g, b with alpha (-1: none given) over the destination's
// channels d by the colour mode and alpha operation of the state; out
// holds the channels to write, out[3] -1 when the format has no alpha.
// Mode 1 reads nothing of d.
R0_PIXEL_INLINE void R0BlendChannels(const R0BlendState& state, uint32_t mode, int alpha, int r, int g, int b, const int d[4],
                            bool hasAlpha, int maskAlpha, bool maskPresent, int out[4]) {
  const int o = (state.flags & 0xF) == 1 && maskPresent ? maskAlpha : alpha == -1 ? 255 : alpha;
  const int given[3] = {r, g, b};
  if (mode != 1) {
    const int grey = (d[0] + d[1] + d[2]) / 3;
    for (int i = 0; i < 3; ++i) {
      switch (mode) {
        case 2: out[i] = d[i] + given[i] < 255 ? d[i] + given[i] : 255; break;
        case 3: out[i] = int(unsigned(d[i]) * unsigned(given[i]) / 255); break;
        case 4: out[i] = R0BlendScreen(given[i], d[i], grey); break;
        case 5: out[i] = R0BlendMix(unsigned(given[i]), unsigned(d[i]), unsigned(o)); break;
        case 6:
          out[i] = state.blendAlpha ? R0BlendMix(unsigned(given[i]), unsigned(d[i]), state.blendAlpha) : d[i];
          break;
        case 7: out[i] = alpha != -1 ? o : d[i]; break;
        default: out[i] = d[i]; break;
      }
    }
  } else {
    out[0] = r, out[1] = g, out[2] = b;
  }
  // Modes 1 and 7 leave an alpha of 255 for the alpha operation to keep.
  const int before = mode == 1 || mode == 7 ? 255 : d[3];
  int a = before;
  switch ((state.flags >> 8) & 0xFF) {
    case 2: a = o; break;
    case 3: a = 255 - o; break;
    case 4: a = o == 0 ? 0 : before; break;
    case 5: a = before + o < 255 ? before + o : 255; break;
    case 6: a = int(unsigned(o) * unsigned(before) / 255); break;
    case 7: a = (r + g + b) / 3; break;
    case 8: a = 255; break;
    default: break;
  }
  out[3] = hasAlpha ? a : -1;
}
