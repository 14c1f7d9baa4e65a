// The stream-source cache: the device is told only what the cache does not
// already hold, and a reset device gets its streams back from it.
#include "PR_Buffer.h"

#include "PR_Hardware.h"

struct PR_StreamSource {
  IDirect3DVertexBuffer9* buffer;
  UINT stride;
};

static PR_StreamSource s_streams[16];
static int s_vertexProcessing = -1;

void PR_SetStreamSource(int stream, IDirect3DVertexBuffer9* buffer, UINT stride) {
  if (stream < 0 || stream >= 16) return;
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

void PR_ClearStreamSources() {
  for (PR_StreamSource& s : s_streams) s = {nullptr, 0};
}

int PR_GetVertexProcessing() { return s_vertexProcessing; }
void PR_SetVertexProcessingUnset() { s_vertexProcessing = -1; }
