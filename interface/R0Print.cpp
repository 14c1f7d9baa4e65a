// Printing a locked picture on the default printer: device mode, device
// context, placement on the page and the rows sent one by one.
#include "R0Print.h"

#include "R0D3DRenderTarget.h"
#include "R0Debug.h"
#include "R0GrViewport.h"
#include "R0HostPort.h"
#include "R0Memory.h"
#include "R0PixelFormat.h"
#include "R0PrinterPort.h"
#include "R0SurfaceBlit.h"

#include <algorithm>

// Prints a block of locked pixels on the default printer as a one-page document. R0PrintTexture
// and R0PrintViewport lock their pixels and hand them to R0PrintImage, which looks up the default
// printer, builds a device mode, opens a device context and releases both at the end. In between,
// printRows asks place for the scales and page position and stretches the picture onto the page
// one source row at a time. The printer table has to be filled first, as an empty one yields no
// default printer. Spooler and GDI calls go through the port from R0PrinterGetPort.
static const uint32_t kPixelFormat24 = 7;

// The index is used unchecked, so it has to be a filled table row and not the -1 of a failed
// search.
static const char* nameOf(int index) {
  return static_cast<const char*>(R0StringGetCString(g_R0Printers[index].name));
}

// The first pair's x, replaced by any later square resolution above the
// choice; high quality when the printer listed none.
static int16_t printQuality(const R0PrinterRow& row) {
  if (row.resolutionCount <= 0) return DMRES_HIGH;
  // The first x counts even when its pair is not square: (600, 300) followed by (300, 300) gives
  // 600, while a later (1200, 1200) raises it to 1200.
  int32_t quality = row.resolutions[0][0];
  for (int i = 1; i < row.resolutionCount; ++i) {
    const int32_t x = row.resolutions[i][0];
    if (x == row.resolutions[i][1] && x > quality) quality = x;
  }
  return int16_t(quality);
}

DEVMODEA* R0PrintGetDeviceMode(int index, uint32_t flags, HANDLE printer) {
  const R0PrinterPort* port = R0PrinterGetPort();
  char* name = const_cast<char*>(nameOf(index));
  HWND window = R0HostMainWindow();
  // Without an output buffer and with mode 0 the driver returns the bytes it needs, which can
  // exceed sizeof(DEVMODEA) because drivers append private data.
  const LONG size = port->documentProperties(window, printer, name, nullptr, nullptr, 0);
  if (size <= 0) return nullptr;
  DEVMODEA* mode = static_cast<DEVMODEA*>(R0MemoryAllocZeroed(uint32_t(size)));
  if (!mode) return nullptr;
  if (port->documentProperties(window, printer, name, mode, nullptr, DM_OUT_BUFFER) < 0) {
    R0MemoryFree(mode);
    return nullptr;
  }
  // The mask is replaced, not extended, so of the defaults just read only the three members set
  // below stay marked as chosen.
  mode->dmFields = DM_DITHERTYPE | DM_PRINTQUALITY | DM_ORIENTATION;
  mode->dmDitherType = DMDITHER_FINE;
  mode->dmOrientation = (flags & R0_PRINT_LANDSCAPE) ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  mode->dmPrintQuality = printQuality(g_R0Printers[index]);
  port->documentProperties(window, printer, name, nullptr, mode, DM_IN_BUFFER);
  return mode;
}

// Each missing ability is logged before the context is given up, so one attempt reports them all.
// A refused context is deleted here, and the caller owns only one that is returned.
HDC R0PrintCreateDC(DEVMODEA* mode, int index) {
  const R0PrinterPort* port = R0PrinterGetPort();
  HDC dc = port->createDC(nullptr, nameOf(index), nullptr, mode);
  if (!dc) {
    R0DebugPrintf("Failed to create a printer device context\n");
    return nullptr;
  }
  bool usable = true;
  if (port->getDeviceCaps(dc, TECHNOLOGY) == DT_PLOTTER) {
    R0DebugPrintf("Trying to print graphics to a non-graphic printer\n");
    usable = false;
  }
  const int raster = port->getDeviceCaps(dc, RASTERCAPS);
  if (!(raster & RC_BITBLT)) {
    R0DebugPrintf("Cannot blit to printer device\n");
    usable = false;
  }
  if (!(raster & RC_STRETCHDIB)) {
    R0DebugPrintf("Printer does not support stretch blt\n");
    usable = false;
  }
  if (usable) return dc;
  port->deleteDC(dc);
  return nullptr;
}

namespace {

// Where the picture goes: page positions are 32-bit, and each source row
// starts at trunc(row x vertical scale), so the fraction of the scale is
// carried from row to row and the rows fill the whole target height.
struct Placement {
  double horizontalScale, verticalScale;
  int32_t pageX, pageY;
  int32_t sourceX, columns;
};

// The one-byte array stands for a whole row: printRows allocates the header plus rowBytes. The
// header's address doubles as the BITMAPINFO that StretchDIBits takes.
struct OneRowBitmap {
  BITMAPINFOHEADER header;
  uint8_t pixels[1];  // the row follows the header
};

}  // namespace

static Placement place(HDC dc, const R0SurfaceLock* image, const R0PrintSettings& s, uint32_t flags) {
  const R0PrinterPort* port = R0PrinterGetPort();
  const int printableWidth = port->getDeviceCaps(dc, HORZRES), printableHeight = port->getDeviceCaps(dc, VERTRES);
  const int dpiX = port->getDeviceCaps(dc, LOGPIXELSX), dpiY = port->getDeviceCaps(dc, LOGPIXELSY);
  // Inches times dots per inch give device pixels: 4 inches at 600 dpi make 2400, and 800 source
  // columns then get a scale of 3.0.
  double targetWidth = s.width != 0 ? double(s.width) * dpiX : printableWidth;
  double targetHeight = s.height != 0 ? double(s.height) * dpiY : printableHeight;
  // The size is clipped to what remains right of and below the source corner: with an image width
  // of 640 and source x 100, a request for 600 columns becomes 540.
  int32_t columns = image->width - s.sourceX, rows = image->height - s.sourceY;
  if (s.sourceWidth > 0) columns = std::min(columns, s.sourceWidth);
  if (s.sourceHeight > 0) rows = std::min(rows, s.sourceHeight);
  Placement p = {targetWidth / columns, targetHeight / rows, 0, 0, s.sourceX, columns};
  if ((flags & R0_PRINT_KEEP_ASPECT) && dpiX > 0 && dpiY > 0) {
    p.verticalScale = p.horizontalScale * std::max(dpiX, dpiY) / std::min(dpiX, dpiY);
    // Vertical centring reads the height below, so it has to follow the new scale; the height
    // asked for in the settings no longer counts.
    targetHeight = int32_t(rows * p.verticalScale);
  }
  // Centring takes precedence over the margin: 4800 printable pixels and a target of 2400 start at
  // 1200. A target larger than the page starts at a negative position.
  p.pageY = (flags & R0_PRINT_CENTRE_VERTICALLY) ? int32_t((printableHeight - targetHeight) / 2)
                                                 : int32_t(dpiY * s.topMargin);
  p.pageX = (flags & R0_PRINT_CENTRE_HORIZONTALLY) ? int32_t((printableWidth - targetWidth) / 2)
                                                   : int32_t(dpiX * s.leftMargin);
  return p;
}

// Stretches the row; columns the printer refuses are dropped from the
// right and sent in a second stretch.
static bool printRow(HDC dc, const Placement& p, OneRowBitmap* bitmap, int32_t y, int32_t height) {
  const R0PrinterPort* port = R0PrinterGetPort();
  const BITMAPINFO* info = reinterpret_cast<const BITMAPINFO*>(&bitmap->header);
  int32_t a = p.columns, dropped = 0;
  int32_t width = 0;
  for (;;) {
    // One column fewer is tried after each refusal. With 100 columns at scale 3.0 and two
    // refusals, a ends at 98 and width at 294; the second stretch then puts the last 2 columns 294
    // pixels further right, 6 pixels wide.
    width = int32_t(a * p.horizontalScale);
    if (port->stretchDIBits(dc, p.pageX, y, width, height, p.sourceX, 0, a, 1, bitmap->pixels, info, DIB_RGB_COLORS,
                            SRCCOPY) > 0)
      break;
    ++dropped;
    if (--a == 0) {
      R0DebugPrintf("StretchDIBits() failed\n");
      return false;
    }
  }
  if (!dropped) return true;
  return port->stretchDIBits(dc, p.pageX + width, y, int32_t(p.horizontalScale * dropped), height, p.sourceX + a, 0,
                             dropped, 1, bitmap->pixels, info, DIB_RGB_COLORS, SRCCOPY) > 0;
}

// The engine's 24-bit pixels keep red in their first byte; a
// device-independent bitmap wants blue there.
static void toBitmapRow(const uint8_t* source, const R0SurfaceLock* image, uint8_t* row, uint32_t rowBytes) {
  R0SurfaceBlit(source, image->pitch, image->pixelFormat, image->width, 1, 0, 0, row, int(rowBytes), kPixelFormat24,
                image->width, 1, 0, 0, nullptr, 0, 0);
  // The row holds three bytes per pixel here, so each step swaps the outer bytes of one pixel and
  // leaves green in place.
  for (uint32_t i = 0; i + 2 < rowBytes; i += 3) std::swap(row[i], row[i + 2]);
}

static bool printRows(HDC dc, const R0SurfaceLock* image, const R0PrintSettings& s, uint32_t flags) {
  const uint32_t bytes = R0PixelFormatGetBytes(image->pixelFormat);
  const Placement p = place(dc, image, s, flags);
  // Two-byte pixels are widened to 24 bits and need 3 bytes each; rows of other formats are copied
  // unchanged over their full pitch.
  const uint32_t rowBytes = bytes == 2 ? uint32_t(image->width) * 3 : uint32_t(image->pitch);
  OneRowBitmap* bitmap = static_cast<OneRowBitmap*>(R0MemoryAllocZeroed(sizeof(BITMAPINFOHEADER) + rowBytes));
  if (!bitmap) return false;
  bitmap->header = {sizeof(BITMAPINFOHEADER), image->width, 1, 1, WORD(bytes == 2 ? 24 : bytes * 8), BI_RGB, 0, 0, 0, 0, 0};
  int32_t rows = s.sourceHeight > 0 ? s.sourceHeight : image->height - s.sourceY;
  // This has to give the same count as place, which divided the target height by it.
  rows = std::min(rows, image->height - s.sourceY);
  // The blit flags outlast this call, so a failing row ends the loop through its condition instead
  // of returning past the restore.
  const uint32_t savedFlags = R0SurfaceGetBlitFlags();
  R0SurfaceSetBlitFlags(R0_BLIT_DEFAULT);
  bool printed = true;
  for (int32_t i = 0; i < rows && printed; ++i) {
    const uint8_t* source = image->bits + size_t(s.sourceY + i) * image->pitch;
    if (bytes == 2)
      toBitmapRow(source, image, bitmap->pixels, rowBytes);
    else
      memcpy(bitmap->pixels, source, rowBytes);
    // At a scale of 2.5 the rows start at 0, 2, 5 and 7 and are 2, 3, 2 and 3 pixels high. Taking
    // the height from two truncated starts leaves neither gap nor overlap.
    const int32_t top = int32_t(i * p.verticalScale), next = int32_t((i + 1) * p.verticalScale);
    printed = printRow(dc, p, bitmap, p.pageY + top, next - top);
  }
  R0SurfaceSetBlitFlags(savedFlags);
  R0MemoryFree(bitmap);
  return printed;
}

bool R0PrintImage(const R0SurfaceLock* image, const char* name, const R0PrintSettings* settings, uint32_t flags) {
  const R0PrinterPort* port = R0PrinterGetPort();
  const R0PrintSettings s = settings ? *settings : R0PrintSettings{};
  // A height of 0 is caught by the source y test, since source y is at least 0. At least one
  // column and row therefore remain, which place needs for its divisions.
  if (!image || image->width == 0 || s.sourceX < 0 || s.sourceY < 0 || s.sourceX >= image->width ||
      s.sourceY >= image->height)
    return false;
  const int index = R0PrintFindDefault();
  HANDLE printer = nullptr;
  if (index < 0 || !port->openPrinter(const_cast<char*>(nameOf(index)), &printer, nullptr)) return false;
  DEVMODEA* mode = R0PrintGetDeviceMode(index, flags, printer);
  // The handle serves only the device mode; the device context is opened by printer name.
  port->closePrinter(printer);
  if (!mode) {
    R0DebugPrintf("Failed to create a printer device mode\n");
    return false;
  }
  HDC dc = R0PrintCreateDC(mode, index);
  bool printed = false;
  if (dc) {
    DOCINFOA document = {sizeof(DOCINFOA), name ? name : "", nullptr, nullptr, 0};
    if (port->startDoc(dc, &document) > 0) {
      // A failed page or row leaves printed false but still passes through endPage and endDoc,
      // which end the job that startDoc began.
      if (port->startPage(dc) > 0) printed = printRows(dc, image, s, flags);
      port->endPage(dc);
      port->endDoc(dc);
    }
    port->deleteDC(dc);
  }
  R0MemoryFree(mode);
  return printed;
}

bool R0PrintTexture(R0TextureHandle texture, const char* name, const R0PrintSettings* settings, uint32_t flags) {
  R0SurfaceLock lock;
  if (R0TextureLock(texture, &lock) != 0) return false;
  const bool printed = R0PrintImage(&lock, name, settings, flags);
  // The rows are read straight from the locked pixels, so the unlock waits for printing to end and
  // runs whatever its result.
  R0TextureUnlock(&lock);
  return printed;
}

bool R0PrintViewport(R0GrViewport* viewport, const char* name, const R0PrintSettings* settings, uint32_t flags) {
  R0SurfaceLock lock;
  R0D3DRenderTarget* target = R0GrViewportGetRenderTarget(viewport);
  // A viewport without a render target fails in the same way as a refused lock, before there is
  // anything to unlock.
  if (!target || R0D3DLockRenderTarget(target, &lock) != 0) return false;
  const bool printed = R0PrintImage(&lock, name, settings, flags);
  R0D3DUnlockRenderTarget(&lock);
  return printed;
}
