// The frame around a viewport: begin, clear, end and present with recovery
// from a lost device; the world transform; resizing the device to the
// window.
#pragma once
#include <windows.h>
#include <d3d9.h>

#include <cstdint>

#include "R0GrViewport.h"

int  R0GrBeginRender();
// flags bit 0 the target, bit 1 the depth buffer; null colour: opaque blue.
int  R0GrClear(uint32_t flags, const float* colour);
int  R0GrEndScene();  // always 0
// Presents the back buffer unless the window is minimised. A lost device
// is waited for a bounded time, with messages pumped, and reset at most 3
// times; one that is not ready yet is tried again at the next frame.
int  R0GrPresent();
void R0GrSetWorldMatrix(const R0GrMatrix43* matrix);

int  R0GrResizeDevice(uint32_t width, uint32_t height);
void R0D3DResizeDevice();

// The device calls of presentation and recovery, and the wait between
// tries; tests script a lost device through them. A null table puts the
// device's own back, a null entry its own call.
struct R0GrPresentFunctions {
  HRESULT (*present)(IDirect3DDevice9* device, const RECT* source, const RECT* destination);
  HRESULT (*testCooperativeLevel)(IDirect3DDevice9* device);
  void (*wait)(DWORD milliseconds);
  HRESULT (*reset)();
};
void R0GrSetPresentFunctions(const R0GrPresentFunctions* functions);
