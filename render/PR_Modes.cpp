// Devices and display modes of the current adapter: which device types can
// show the six back-buffer formats, the table of usable full-screen modes
// (sorted by area, at most 255 rows), and the depth format for a mode.
#include "PR_Hardware.h"

#include <cstring>

// The formats the library looks for, always in this order.
static const D3DFORMAT s_formats[] = {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_A2R10G10B10,
                                      D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5, D3DFMT_R5G6B5};
static const int s_formatCount = int(sizeof s_formats / sizeof s_formats[0]);

// Asks the adapter for each mode of each given format and counts those the device type can show.
// One size offered at several refresh rates counts once for each, so the result says whether a
// type is usable, not how many sizes it has. A mode that cannot be read is skipped.
int PR_CountDeviceModes(int adapter, D3DDEVTYPE type, const D3DFORMAT* formats, int formatCount) {
  IDirect3D9* d3d = PR_GetHardwareState()->d3d;
  int count = 0;
  for (int f = 0; f < formatCount; ++f) {
    UINT modes = d3d->GetAdapterModeCount(adapter, formats[f]);
    for (UINT k = 0; k < modes; ++k) {
      D3DDISPLAYMODE mode;
      if (FAILED(d3d->EnumAdapterModes(adapter, formats[f], k, &mode))) continue;
      // The mode's own format serves as both display and back-buffer format, and FALSE asks about
      // full-screen use.
      if (SUCCEEDED(d3d->CheckDeviceType(adapter, type, mode.Format, mode.Format, FALSE))) ++count;
    }
  }
  return count;
}

// Appends a row and returns it, or null when the table is full, so callers must test the result.
PR_DeviceRecord* PR_AddDevice(D3DDEVTYPE type, const char* name) {
  PR_HardwareState* hw = PR_GetHardwareState();
  if (hw->deviceCount >= PR_MAX_DEVICES) return nullptr;
  // The row's caps are left alone: start-up reads them into the row before
  // it enumerates the devices again.
  PR_DeviceRecord* row = &hw->devices[hw->deviceCount++];
  // Clearing the whole field and copying at most one byte less than its size keeps the name
  // terminated even when it is cut.
  memset(row->name, 0, sizeof row->name);
  strncpy(row->name, name, sizeof row->name - 1);
  strcpy(row->description, " ");
  row->type = type;
  row->bitDepth = 0;
  row->usable[0] = row->usable[1] = row->usable[2] = 0;
  return row;
}

// Adds a row for each device type that can show at least one mode, HAL before REF. Rows go after
// those already counted; deviceCount is not reset here.
void PR_EnumerateDevices(int adapter) {
  static const struct {
    D3DDEVTYPE type;
    const char* name;
  } s_types[] = {{D3DDEVTYPE_HAL, "HAL"}, {D3DDEVTYPE_REF, "REF"}};
  for (const auto& t : s_types) {
    if (PR_CountDeviceModes(adapter, t.type, s_formats, s_formatCount) < 1) continue;
    PR_DeviceRecord* row = PR_AddDevice(t.type, t.name);
    if (row) row->usable[0] = 1;
  }
}

// The scan stops at the row whose index is -1, so the table must hold that end mark before the
// first call.
static bool HasMode(int width, int height, D3DFORMAT format) {
  for (const PR_ModeRecord* m = PR_GetHardwareState()->modes; m->index != -1; ++m)
    if (m->width == width && m->height == height && m->format == format) return true;
  return false;
}

void PR_EnumerateModes() {
  PR_HardwareState* hw = PR_GetHardwareState();
  for (D3DFORMAT format : s_formats) {
    UINT count = hw->d3d->GetAdapterModeCount(hw->currentAdapter, format);
    for (UINT k = 0; k < count; ++k) {
      D3DDISPLAYMODE mode;
      if (FAILED(hw->d3d->EnumAdapterModes(hw->currentAdapter, format, k, &mode))) continue;
      // Both limits are inclusive: 640x400 stays, 640x350 is dropped.
      if (mode.Width < 640 || mode.Height < 400) continue;
      // Modes that differ only in refresh rate look the same here, so the first one enumerated is
      // kept. Its k, which counts within one format, becomes the row's index.
      if (HasMode(int(mode.Width), int(mode.Height), mode.Format)) continue;
      PR_AddMode(int(k), int(mode.Width), int(mode.Height), PR_GetFormatBits(mode.Format), mode.Format);
    }
  }
}

void PR_AddMode(int index, int width, int height, int bpp, D3DFORMAT format) {
  PR_ModeRecord* modes = PR_GetHardwareState()->modes;
  int n = 0;
  while (n < PR_MAX_MODES && modes[n].index != -1) ++n;
  if (n >= PR_MAX_MODES) return;
  modes[n] = {index, width, height, bpp, format};
  // The end mark moves behind the new row. The last permitted row puts it at modes[PR_MAX_MODES],
  // so the array needs one element beyond the limit.
  modes[n + 1].index = -1;
}

// Selection sort by area, swapping whole rows so that each index stays with its mode. With 800x600
// (480000) before 640x480 (307200), the two change places.
void PR_SortModes() {
  PR_ModeRecord* modes = PR_GetHardwareState()->modes;
  int count = 0;
  while (modes[count].index != -1) ++count;
  for (int i = 0; i + 1 < count; ++i) {
    int smallest = i;
    for (int j = i + 1; j < count; ++j)
      if (modes[j].width * modes[j].height < modes[smallest].width * modes[smallest].height) smallest = j;
    if (smallest != i) {
      PR_ModeRecord swap = modes[i];
      modes[i] = modes[smallest];
      modes[smallest] = swap;
    }
  }
}

// Gives the storage size of a pixel, unused bits included: X1R5G5B5 counts as 16. A format not
// listed gives 0.
int PR_GetFormatBits(D3DFORMAT format) {
  switch (int(format)) {
    case D3DFMT_R8G8B8: return 24;
    case D3DFMT_A8R8G8B8: case D3DFMT_X8R8G8B8:
    case 62: case 63: case 64: return 32;
    case D3DFMT_R5G6B5: case D3DFMT_X1R5G5B5: case D3DFMT_A1R5G5B5: case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4: case D3DFMT_A8R3G3B2: case D3DFMT_A8P8: case D3DFMT_A8L8:
    case D3DFMT_V8U8: case D3DFMT_L6V5U5: return 16;
    case D3DFMT_R3G3B2: case D3DFMT_A8: case D3DFMT_P8: case D3DFMT_L8: case D3DFMT_A4L4: return 8;
    default: return 0;
  }
}

// Tries the formats from most to fewest depth bits and returns the first that passes both checks,
// or D3DFMT_UNKNOWN. A nonzero stencil limits the choice to formats with stencil bits.
D3DFORMAT PR_FindDepthFormat(int adapter, D3DDEVTYPE type, D3DFORMAT display, int stencil) {
  static const D3DFORMAT s_plain[] = {D3DFMT_D32, D3DFMT_D24X8, D3DFMT_D16};
  static const D3DFORMAT s_stencil[] = {D3DFMT_D24S8, D3DFMT_D24X4S4, D3DFMT_D15S1};
  IDirect3D9* d3d = PR_GetHardwareState()->d3d;
  for (D3DFORMAT depth : stencil ? s_stencil : s_plain) {
    if (FAILED(d3d->CheckDeviceFormat(adapter, type, display, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, depth)))
      continue;
    // Being available as a depth surface is not enough: the format must also work with a render
    // target of the display format.
    if (SUCCEEDED(d3d->CheckDepthStencilMatch(adapter, type, display, display, depth))) return depth;
  }
  return D3DFMT_UNKNOWN;
}
