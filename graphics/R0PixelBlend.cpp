// The global blit state and the blend of one colour into one pixel: the
// colour mode decides red, green and blue, the alpha operation the alpha
// of formats that have one. Products are divided by 255 as unsigned
// integers, exactly.
#include "R0PixelCodec.h"
#include "R0PixelFormat.h"
#include "R0SurfaceBlit.h"


// The flags, blend alpha and threshold are shared by successive blends, so a value lasts until it
// is set again or the state is reset. A single-pixel blend reads the pixel into channels, combines
// them with the given colour under these flags and packs the result back; the codec tables built
// here give copy loops the same conversions by lookup.
static uint32_t s_blitFlags = R0_BLIT_DEFAULT;
static uint8_t s_blendAlpha = 255;
static uint8_t s_alphaThreshold = 5;

void R0SurfaceSetBlitFlags(uint32_t flags) { s_blitFlags = flags; }
uint32_t R0SurfaceGetBlitFlags() { return s_blitFlags; }
// Truncated, so 0.5 gives 127; alpha must lie in 0 to 1 to fit the byte.
void R0SurfaceSetBlendAlpha(float alpha) { s_blendAlpha = uint8_t(alpha * 255); }
void R0TextureSetAlphaThreshold(float threshold) { s_alphaThreshold = uint8_t(threshold * 255); }
float R0TextureGetAlphaThreshold() { return float(s_alphaThreshold) / 255.0f; }

void R0SurfaceResetBlitState() {
  s_blitFlags = R0_BLIT_DEFAULT;
  s_blendAlpha = 255;
  s_alphaThreshold = 5;
}

uint8_t R0TextureGetAlphaThresholdByte() { return s_alphaThreshold; }

R0BlendState R0SurfaceGetBlendState() { return {s_blitFlags, s_blendAlpha}; }

const R0PixelCodec* R0PixelCodecGet(uint32_t format) {
  static R0PixelCodec codecs[R0_PIXEL_FORMAT_COUNT];
  static bool built[R0_PIXEL_FORMAT_COUNT];
  const R0PixelFormatRow* row = R0PixelFormatGet(format);
  if (!row) return nullptr;
  R0PixelCodec& c = codecs[format];
  if (!built[format]) {
    c.bytes = row->bytesPerPixel;
    for (int i = 0; i < 4; ++i) {
      const uint32_t mask = row->channels[i].mask, shift = row->channels[i].shift, top = mask >> shift;
      c.mask[i] = mask, c.shift[i] = shift;
      for (uint32_t v = 0; v < 256; ++v) {
        // For a mask of 0xF800 and a shift of 11, top is 31: value 16 becomes 131, and 131 goes
        // back to 15, placed as 0x7800. The mask is tested first because an absent channel has a
        // top of 0, which must not divide.
        c.toByte[i][v] = mask && v <= top ? uint8_t(v * 255 / top) : 0;
        c.fromByte[i][v] = mask ? (v * top / 255 << shift) & mask : 0;
      }
    }
    built[format] = true;
  }
  return &c;
}

void R0PixelBlend(int alpha, int r, int g, int b, uint32_t format, void* pixel, int maskAlpha, bool maskPresent) {
  const R0PixelFormatRow* row = R0PixelFormatGet(format);
  if (!row || !row->bytesPerPixel) return;
  int d[4], out[4];
  R0PixelRead(format, pixel, &d[0], &d[1], &d[2], &d[3]);
  // Bits 16 to 23 of the flags are the colour mode, so 0x20000 selects mode 2, a sum capped at
  // 255.
  R0BlendChannels(R0SurfaceGetBlendState(), (s_blitFlags >> 16) & 0xFF, alpha, r, g, b, d, row->channels[3].mask != 0,
                  maskAlpha, maskPresent, out);
  R0PixelWrite(format, pixel, out[0], out[1], out[2], out[3]);
}
