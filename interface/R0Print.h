// Printing pictures: the table of installed printers read once for the
// run, the default printer's device mode and context, and a texture's or a
// viewport's pixels placed on the page and sent one row at a time.
#pragma once
#include <windows.h>

#include <cstdint>

#include "R0String.h"
#include "R0Texture.h"

struct R0GrViewport;

enum : int { R0_PRINTER_ROWS = 31, R0_PRINTER_RESOLUTIONS = 31 };

struct R0PrinterRow {
  R0String* name;
  int32_t resolutionCount;  // as the printer reported it; 0 or -1 without pairs
  int32_t resolutions[R0_PRINTER_RESOLUTIONS][2];  // x, y dots per inch
};

extern R0PrinterRow g_R0Printers[R0_PRINTER_ROWS];
extern int32_t g_R0PrinterCount;  // 0: not read, or no printer

struct R0PrintSettings {
  int32_t sourceX, sourceY;
  int32_t sourceWidth;   // 0 or less: the image width
  int32_t sourceHeight;  // 0 or less: every row from source y on
  float leftMargin, topMargin;  // inches from the printable area's corner
  float width, height;          // inches; 0: the whole printable width or height
};

enum : uint32_t {
  R0_PRINT_LANDSCAPE = 1,
  R0_PRINT_CENTRE_VERTICALLY = 2,
  R0_PRINT_CENTRE_HORIZONTALLY = 4,
  R0_PRINT_KEEP_ASPECT = 8,  // the vertical scale follows the horizontal one
};

void R0PrintInit();
void R0PrintShutdown();
bool R0PrintHasPrinters();
bool R0PrintEnumPrinters();
bool R0PrintEnumResolutions();
int  R0PrintFindDefault();  // the table index, or -1
DEVMODEA* R0PrintGetDeviceMode(int index, uint32_t flags, HANDLE printer);  // freed with R0MemoryFree
HDC       R0PrintCreateDC(DEVMODEA* mode, int index);
// True when every row was printed; no document is left open either way.
bool R0PrintImage(const R0SurfaceLock* image, const char* name, const R0PrintSettings* settings, uint32_t flags);
bool R0PrintTexture(R0TextureHandle texture, const char* name, const R0PrintSettings* settings, uint32_t flags);
bool R0PrintViewport(R0GrViewport* viewport, const char* name, const R0PrintSettings* settings, uint32_t flags);
