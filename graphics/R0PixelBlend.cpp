// The global blit state and the blend of one colour into one pixel: the
// colour mode decides red, green and blue, the alpha operation the alpha
// of formats that have one. Products are divided by 255 as unsigned
// integers, exactly.
#include "R0PixelFormat.h"
#include "R0SurfaceBlit.h"

#include <algorithm>

static uint32_t s_blitFlags = R0_BLIT_DEFAULT;
static uint8_t s_blendAlpha = 255;
static uint8_t s_alphaThreshold = 5;

void R0SurfaceSetBlitFlags(uint32_t flags) { s_blitFlags = flags; }
uint32_t R0SurfaceGetBlitFlags() { return s_blitFlags; }
void R0SurfaceSetBlendAlpha(float alpha) { s_blendAlpha = uint8_t(alpha * 255); }
void R0TextureSetAlphaThreshold(float threshold) { s_alphaThreshold = uint8_t(threshold * 255); }
float R0TextureGetAlphaThreshold() { return float(s_alphaThreshold) / 255.0f; }

void R0SurfaceResetBlitState() {
  s_blitFlags = R0_BLIT_DEFAULT;
  s_blendAlpha = 255;
  s_alphaThreshold = 5;
}

uint8_t R0TextureGetAlphaThresholdByte() { return s_alphaThreshold; }

static int Mix(unsigned given, unsigned destination, unsigned o) {
  return int((o * given + (255 - o) * destination) / 255);
}

// Colour mode 4: the destination lit toward the screen of the two colours
// as its grey value rises from 128 to 168.
static int Screen(int given, int destination, int grey) {
  const int screen = 255 - int(unsigned(255 - given) * unsigned(255 - destination) / 255);
  if (grey <= 128) return destination;
  if (grey >= 168) return screen;
  const float t = float(grey - 128) * 0.025f;
  return int(float(destination) * (1 - t) + float(screen) * t);
}

void R0PixelBlend(int alpha, int r, int g, int b, uint32_t format, void* pixel, int maskAlpha, bool maskPresent) {
  const R0PixelFormatRow* row = R0PixelFormatGet(format);
  if (!row || !row->bytesPerPixel) return;
  const int o = (s_blitFlags & 0xF) == 1 && maskPresent ? maskAlpha : alpha == -1 ? 255 : alpha;
  int d[4];
  R0PixelRead(format, pixel, &d[0], &d[1], &d[2], &d[3]);
  const int given[3] = {r, g, b};
  int out[4] = {d[0], d[1], d[2], d[3]};
  const uint32_t mode = (s_blitFlags >> 16) & 0xFF;
  const int grey = (d[0] + d[1] + d[2]) / 3;
  for (int i = 0; i < 3; ++i) {
    switch (mode) {
      case 1: out[i] = given[i]; break;
      case 2: out[i] = std::min(d[i] + given[i], 255); break;
      case 3: out[i] = int(unsigned(d[i]) * unsigned(given[i]) / 255); break;
      case 4: out[i] = Screen(given[i], d[i], grey); break;
      case 5: out[i] = Mix(unsigned(given[i]), unsigned(d[i]), unsigned(o)); break;
      case 6: out[i] = s_blendAlpha ? Mix(unsigned(given[i]), unsigned(d[i]), s_blendAlpha) : d[i]; break;
      case 7: out[i] = alpha != -1 ? o : d[i]; break;
      default: break;
    }
  }
  // Modes 1 and 7 leave an alpha of 255 for the alpha operation to keep.
  const int before = mode == 1 || mode == 7 ? 255 : d[3];
  int a = before;
  switch ((s_blitFlags >> 8) & 0xFF) {
    case 2: a = o; break;
    case 3: a = 255 - o; break;
    case 4: a = o == 0 ? 0 : before; break;
    case 5: a = std::min(before + o, 255); break;
    case 6: a = int(unsigned(o) * unsigned(before) / 255); break;
    case 7: a = (r + g + b) / 3; break;
    case 8: a = 255; break;
    default: break;
  }
  R0PixelWrite(format, pixel, out[0], out[1], out[2], row->channels[3].mask ? a : -1);
}
