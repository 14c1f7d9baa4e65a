// Frame capture: the back buffer locked read-only, converted to RGB rows and
// written with libpng; and the present hook that saves each presented frame
// while a capture runs.
#include "R0GrFrameCapture.h"

#include "PR_Hardware.h"
#include "R0GrFrame.h"
#include "R0GrSystem.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <new>

// One row of the locked surface as RGB bytes; false for a format this does not read.
static bool convertRow(const uint8_t* in, D3DFORMAT format, int width, uint8_t* out) {
  for (int x = 0; x < width; ++x, out += 3) {
    if (format == D3DFMT_X8R8G8B8 || format == D3DFMT_A8R8G8B8) {
      // These formats lie in memory as blue, green, red and a fourth byte, which is dropped; PNG
      // wants red first.
      out[0] = in[4 * x + 2], out[1] = in[4 * x + 1], out[2] = in[4 * x];
    } else if (format == D3DFMT_R5G6B5) {
      // The low byte comes first. Each field is then scaled so that its greatest value reaches
      // 255: 0xF800 gives red 31 * 255 / 31 = 255, with green and blue 0.
      const unsigned p = in[2 * x] | in[2 * x + 1] << 8;
      out[0] = uint8_t((p >> 11) * 255 / 31), out[1] = uint8_t((p >> 5 & 63) * 255 / 63), out[2] = uint8_t((p & 31) * 255 / 31);
    } else {
      return false;
    }
  }
  return true;
}

// libpng reports failures by a long jump: nothing here needs unwinding.
static bool writePng(FILE* file, int width, int height, uint8_t* rgb) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  // A failure in any libpng call below jumps back to this test with a nonzero value, so it shares
  // the cleanup with a failed info allocation.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) png_write_row(png, rgb + size_t(y) * width * 3);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

// The device must have finished drawing before the buffer is locked.
static void settle(IDirect3DDevice9* device) {
  device->SetTexture(0, nullptr);
  IDirect3DQuery9* done = nullptr;
  if (device->CreateQuery(D3DQUERYTYPE_EVENT, &done) != D3D_OK) return;
  done->Issue(D3DISSUE_END);
  // S_FALSE means the device is still working, and the flush flag makes sure the query reaches it.
  // The 1000 polls bound the wait, and an error such as a lost device ends it at once.
  for (int i = 0; i < 1000 && done->GetData(nullptr, 0, D3DGETDATA_FLUSH) == S_FALSE; ++i) Sleep(1);
  done->Release();
}

int R0GrSaveBackBuffer(const char* path) {
  PR_HardwareState* hw = PR_GetHardwareState();
  IDirect3DSurface9* back = R0GrIsDeviceRunning() ? hw->backBuffer : nullptr;
  D3DSURFACE_DESC desc = {};
  if (!back || !path || back->GetDesc(&desc) != D3D_OK) return -1;
  settle(hw->device);
  const int width = int(desc.Width), height = int(desc.Height);
  uint8_t* rgb = new (std::nothrow) uint8_t[size_t(width) * height * 3];
  if (!rgb) return -1;
  D3DLOCKED_RECT locked;
  bool read = back->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK;
  if (read) {
    // Surface rows lie Pitch bytes apart, which may be more than the pixels need, while the RGB
    // rows are packed. A format that cannot be read stops the loop at the first row, and the
    // surface is still unlocked.
    for (int y = 0; y < height && read; ++y)
      read = convertRow(static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch, desc.Format, width,
                        rgb + size_t(y) * width * 3);
    back->UnlockRect();
  }
  // The file is opened only once the pixels are in hand, so a failed read leaves an older file at
  // the path untouched.
  FILE* file = read ? fopen(path, "wb") : nullptr;
  bool written = file && writePng(file, width, height, rgb);
  // Closing flushes the last buffered bytes, so a full disk may show only here; the incomplete
  // file is then removed.
  if (file && fclose(file) != 0) written = false;
  if (file && !written) remove(path);
  delete[] rgb;
  return written ? 0 : -1;
}

static char s_capturePath[MAX_PATH];
// Set by a present that saved its picture, and cleared only when a capture begins.
static bool s_captured = false;

static HRESULT capturingPresent(IDirect3DDevice9* device, const RECT* source, const RECT* destination) {
  // The save comes before the present, because the back buffer's contents may be undefined
  // afterwards. A failed save does not hold up the frame.
  if (R0GrSaveBackBuffer(s_capturePath) == 0) s_captured = true;
  return device->Present(source, destination, nullptr, nullptr);
}

void R0GrFrameCaptureBegin(const char* path) {
  // The path is copied, so the caller's string may go; one longer than the buffer is cut short.
  snprintf(s_capturePath, sizeof s_capturePath, "%s", path ? path : "");
  s_captured = false;
  // The null entries are filled with the device's own calls, so recovery from a lost device works
  // as usual during a capture.
  static const R0GrPresentFunctions capturing = {capturingPresent, nullptr, nullptr, nullptr};
  R0GrSetPresentFunctions(&capturing);
}

int R0GrFrameCaptureEnd() {
  // The hook comes out first, so ordinary presenting is back whatever the save below gives.
  R0GrSetPresentFunctions(nullptr);
  return s_captured ? 0 : R0GrSaveBackBuffer(s_capturePath);
}
