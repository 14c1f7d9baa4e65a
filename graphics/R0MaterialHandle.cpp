// Material handles and the writing of their values into materials.
#include "R0MaterialHandle.h"

#include "R0MaterialTable.h"
#include "R0Memory.h"

#include <cstring>

// A handle keeps its own copy of the blend type, texture, colour and switches;
// R0MaterialHandleApply copies them into the material and R0MaterialHandleRead copies them back.
// The colour, texture and translucency setters change the handle alone, so their effect waits for
// the next apply. The row number is looked up again on each access, so a table that has moved does
// no harm, and a row outside the table makes the access do nothing or yield null or 0.
static R0MaterialHandle* NewHandle() {
  return static_cast<R0MaterialHandle*>(R0MemoryAllocZeroed(sizeof(R0MaterialHandle)));
}

R0MaterialHandle* R0MaterialHandleCreate(const char* name) {
  R0MaterialHandle* handle = NewHandle();
  if (!handle) return nullptr;
  R0Material record;
  memset(&record, 0, sizeof record);
  // The name must be set before the add: its key is what marks the row as taken.
  R0MaterialSetName(&record, name);
  handle->row = R0MaterialAdd(&record);
  if (handle->row < 0) {
    R0MemoryFree(handle);
    return nullptr;
  }
  handle->blendType = 1;
  for (float& c : handle->color) c = 1.0f;
  handle->ownsMaterial = 1;
  R0MaterialHandleApply(handle);
  return handle;
}

R0MaterialHandle* R0MaterialHandleCreateFromIndex(int row) {
  R0MaterialHandle* handle = NewHandle();
  if (!handle) return nullptr;
  handle->row = row;
  // With a row outside the table nothing is read, and the handle is returned with its fields still
  // zero apart from the row.
  R0MaterialHandleRead(handle);
  return handle;
}

void R0MaterialHandleDestroy(R0MaterialHandle* handle) {
  if (!handle) return;
  if (handle->ownsMaterial && R0MaterialGetRow(handle->row)) R0MaterialDropRef(handle->row);
  R0MemoryFree(handle);
}

R0Material* R0MaterialHandleGetMaterial(const R0MaterialHandle* handle) { return R0MaterialGetRow(handle->row); }

void R0MaterialHandleApply(R0MaterialHandle* handle) {
  R0Material* m = R0MaterialHandleGetMaterial(handle);
  if (!m) return;
  m->typeWord = handle->blendType;
  m->stageTexture[0] = int32_t(handle->texture);
  for (int i = 0; i < 3; ++i) m->color[i] = handle->color[i] * 255;
  // Each read and apply in turn lowers alpha again: 1.0 is stored as 250, read back as 0.98 and
  // stored next as 245.
  m->color[3] = handle->color[3] * 250;
  m->vertexColor = handle->vertexColor;
  m->translucent = handle->translucent;
  m->alphaRef = 1;  // the changed mark
}

void R0MaterialHandleRead(R0MaterialHandle* handle) {
  const R0Material* m = R0MaterialHandleGetMaterial(handle);
  if (!m) return;
  handle->blendType = m->typeWord;
  handle->texture = uint32_t(m->stageTexture[0]);
  for (int i = 0; i < 4; ++i) handle->color[i] = m->color[i] / 255;
  handle->vertexColor = uint8_t(m->vertexColor);
  handle->translucent = uint8_t(m->translucent);
}

void R0MaterialHandleGetColor(const R0MaterialHandle* handle, float rgba[4]) {
  memcpy(rgba, handle->color, sizeof handle->color);
}

void R0MaterialHandleSetColor(R0MaterialHandle* handle, const float rgba[4]) {
  memcpy(handle->color, rgba, sizeof handle->color);
  handle->vertexColor = 0;
}

void R0MaterialHandleSetTexture(R0MaterialHandle* handle, uint32_t texture) { handle->texture = texture; }
void R0MaterialHandleSetTranslucent(R0MaterialHandle* handle, uint8_t on) { handle->translucent = on; }
uint8_t R0MaterialHandleIsTranslucent(const R0MaterialHandle* handle) { return handle->translucent; }

void R0MaterialHandleSetNoShadow(R0MaterialHandle* handle, uint8_t noShadow) {
  if (R0Material* m = R0MaterialHandleGetMaterial(handle)) m->noShadow = noShadow;
}

uint32_t R0MaterialHandleGetKey(const R0MaterialHandle* handle) {
  const R0Material* m = R0MaterialHandleGetMaterial(handle);
  return m ? m->nameKey : 0;
}

void R0MaterialHandleSetBlendType(R0MaterialHandle* handle, uint32_t type, bool alsoMaterial) {
  // The test is on the type held now, not the new one: a handle of type 1 accepts 0x10002, and a
  // later call with 4 then changes neither handle nor material.
  if (handle->blendType >= 0x10000) return;
  handle->blendType = type;
  if (!alsoMaterial) return;
  if (R0Material* m = R0MaterialHandleGetMaterial(handle)) m->typeWord = type;
}
