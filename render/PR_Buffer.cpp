// The stream-source cache (a reset device gets its streams back from it),
// the vertex and index buffer wrappers and the vertex-processing setting.
#include "PR_Buffer.h"

#include "PR_Error.h"
#include "PR_Hardware.h"

#include <cstring>

// Wraps the Direct3D 9 buffer calls and remembers what was bound to each of 16 vertex streams. A
// binding goes into the cache first and then to the device, so that PR_RestoreStreamSources can
// repeat it. PR_SetVertexProcessing picks software or hardware processing for a draw and, on a
// change, has ApplyVertexProcessing switch the device and bind the cached streams again. The cache
// and the last setting are shared by the whole file.
struct PR_StreamSource {
  IDirect3DVertexBuffer9* buffer;
  UINT stride;
};

static PR_StreamSource s_streams[16];
// -1 equals neither 0 nor 1, so the next draw goes through ApplyVertexProcessing whichever setting
// it wants.
static int s_vertexProcessing = -1;

void PR_SetStreamSource(int stream, IDirect3DVertexBuffer9* buffer, UINT stride) {
  if (stream < 0 || stream >= 16) return;
  // Cached before the device is looked at, so a stream set while there is no device is bound by a
  // later restore. The cache adds no reference of its own to the buffer.
  s_streams[stream] = {buffer, stride};
  IDirect3DDevice9* device = PR_GetHardwareState()->device;
  if (device) device->SetStreamSource(UINT(stream), buffer, 0, stride);
}

void PR_RestoreStreamSources() {
  IDirect3DDevice9* device = PR_GetHardwareState()->device;
  if (!device) return;
  for (UINT i = 0; i < 16; ++i)
    if (s_streams[i].buffer) device->SetStreamSource(i, s_streams[i].buffer, 0, s_streams[i].stride);
}

// Only the cache is emptied; the device is not told and keeps its own bindings.
void PR_ClearStreamSources() {
  for (PR_StreamSource& s : s_streams) s = {nullptr, 0};
}

int PR_GetVertexProcessing() { return s_vertexProcessing; }
void PR_SetVertexProcessingUnset() { s_vertexProcessing = -1; }

// Buffers are created for software processing when the device has no
// hardware vertex processing or the batch asks for it.
static DWORD BufferUsage(int software) {
  return (software || !PR_GetHardwareState()->hardwareTnL) ? D3DUSAGE_SOFTWAREPROCESSING : 0;
}

IDirect3DVertexBuffer9* MakeVertexBuffer(uint32_t format, int stride, int count, int software) {
  // Indices above 65535 need 32-bit index buffers, which only the loader
  // switches on; without them such a buffer could never be drawn.
  if (count > 65535 && !PR_GetSettings()->index32) return nullptr;
  IDirect3DDevice9* device = PR_GetHardwareState()->device;
  if (!device || count <= 0 || stride <= 0) return nullptr;
  // 65535 vertices still go to the managed pool; 65536 get this far only with index32 on, and go
  // to system memory.
  const D3DPOOL pool = count > 65535 ? D3DPOOL_SYSTEMMEM : D3DPOOL_MANAGED;
  // A format with bit 0 set is not passed on as an FVF code; its buffer is made with FVF 0, which
  // Direct3D takes as a non-FVF buffer.
  const DWORD fvf = (format & 1) ? 0 : format;
  IDirect3DVertexBuffer9* buffer = nullptr;
  HRESULT hr = device->CreateVertexBuffer(UINT(count * stride), BufferUsage(software), fvf, pool, &buffer, nullptr);
  if (FAILED(hr)) {
    PR_Error(PR_ERROR_VERTEX_BUFFER, PR_GetErrorString(hr), "MakeVertexBuffer");
    return nullptr;
  }
  return buffer;
}

IDirect3DIndexBuffer9* MakeIndexBuffer(int count, int software) {
  IDirect3DDevice9* device = PR_GetHardwareState()->device;
  if (!device || count <= 0) return nullptr;
  // The index size is fixed when the buffer is made: 300 indices take 600 bytes, or 1200 with
  // index32 on. Code that fills the buffer must use the same size.
  const bool wide = PR_GetSettings()->index32 != 0;
  IDirect3DIndexBuffer9* buffer = nullptr;
  HRESULT hr = device->CreateIndexBuffer(UINT(count * (wide ? 4 : 2)), BufferUsage(software),
                                         wide ? D3DFMT_INDEX32 : D3DFMT_INDEX16, D3DPOOL_MANAGED, &buffer, nullptr);
  if (FAILED(hr)) {
    PR_Error(PR_ERROR_INDEX_BUFFER, PR_GetErrorString(hr), "MakeIndexBuffer");
    return nullptr;
  }
  return buffer;
}

void PR_FreeVertexBuffer(IDirect3DVertexBuffer9* buffer) {
  if (buffer) buffer->Release();
}

void PR_FreeIndexBuffer(IDirect3DIndexBuffer9* buffer) {
  if (buffer) buffer->Release();
}

void* PR_LockVertexBuffer(IDirect3DVertexBuffer9* buffer) {
  void* data = nullptr;
  // Offset 0 and size 0 lock the whole buffer. A null buffer and a failed lock both give null, so
  // test the result before writing.
  if (!buffer || FAILED(buffer->Lock(0, 0, &data, 0))) return nullptr;
  return data;
}

void* PR_LockIndexBuffer(IDirect3DIndexBuffer9* buffer, int bytes) {
  void* data = nullptr;
  if (!buffer || FAILED(buffer->Lock(0, UINT(bytes), &data, 0))) return nullptr;
  return data;
}

void PR_UnlockVertexBuffer(IDirect3DVertexBuffer9* buffer) {
  if (buffer) buffer->Unlock();
}

void PR_UnlockIndexBuffer(IDirect3DIndexBuffer9* buffer) {
  if (buffer) buffer->Unlock();
}

static void ApplyVertexProcessing(int software) {
  IDirect3DDevice9* device = PR_GetHardwareState()->device;
  if (device) device->SetSoftwareVertexProcessing(software ? TRUE : FALSE);
  // Recorded even without a device, so an unchanged setting reaches a device made later only after
  // PR_SetVertexProcessingUnset.
  s_vertexProcessing = software;
  PR_RestoreStreamSources();
}

int PR_SetVertexProcessing(int shaderWanted, uint32_t batchFlags) {
  const PR_HardwareState* hw = PR_GetHardwareState();
  // The low word holds the shader version as major and minor bytes: version 1.1 gives 0x0101 and
  // passes, 0 fails.
  const bool shaderHardware = (uint32_t(hw->vertexShaderVersion) & 0xFFFF) >= 0x100;
  int wanted;
  if (batchFlags & 0x1) {
    // Bit 0 is tested before the shader, so a batch that asks for software processing gets 1 even
    // when a shader is wanted and the hardware has none.
    wanted = 1;
  } else if (shaderWanted && !shaderHardware) {
    // No shader hardware: the caller draws through the fixed pipeline.
    if (s_vertexProcessing != 0) ApplyVertexProcessing(0);
    return 0;
  } else if (shaderWanted) {
    wanted = 0;
  } else {
    wanted = hw->hardwareTnL ? 0 : 1;
  }
  if (wanted != s_vertexProcessing) ApplyVertexProcessing(wanted);
  return 1;
}

void ConvertPRtoD3DMatrix(const PR_Matrix* in, D3DMATRIX* out) {
  // The copy is byte for byte, without a transpose, so both types must keep the same size and row
  // order.
  static_assert(sizeof(PR_Matrix) == sizeof(D3DMATRIX));
  memcpy(out, in, sizeof *out);
}

void SetTnLWorldMatrix(const PR_Matrix* matrix) {
  IDirect3DDevice9* device = PR_GetHardwareState()->device;
  D3DMATRIX world;
  ConvertPRtoD3DMatrix(matrix, &world);
  if (device) device->SetTransform(D3DTS_WORLD, &world);
}
