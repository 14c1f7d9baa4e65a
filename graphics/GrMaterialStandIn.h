// The material table operations the 3D library's drawing and loading need
// from the graphics services. These stand in until the materials exist.
#pragma once
#include <cstdint>

#include "R0Material.h"

// Makes a table of n rows, colour 255, 255, 255 and everything else 0.
int  R0MaterialSystemInit(int n);
// Heap id 0 frees the whole table; another frees the rows that context owns.
void R0MaterialFreeContext();
// Copies the record into the first free row (growing the table when none is
// free): reference count 1, owner the caller's heap id, overlay index -1.
int  R0MaterialAdd(const R0Material* record);
// Name and key (CRC-32 of the name exactly as passed).
void R0MaterialSetName(R0Material* material, const char* name);
int  R0MaterialGetCount();

// A draw object's view of one material row: the values written into the
// row before the object draws.
struct R0MaterialHandle {
  int32_t  row;
  uint32_t blendType;
  uint32_t texture;
  float    color[4];  // 0 to 1
  uint8_t  ownsMaterial;
  uint8_t  translucent;
  uint8_t  vertexColor;
  uint8_t  applied;  // this frame
  float    scrollU, scrollV;
};
static_assert(sizeof(R0MaterialHandle) == 40);

// Stands in until the materials exist: the handle's values from its row
// (colours / 255) and into it (colour x 255, alpha x 250, changed mark 1).
int  R0MaterialHandleRead(R0MaterialHandle* handle);
int  R0MaterialHandleApply(const R0MaterialHandle* handle);
void R0MaterialHandleSetColor(R0MaterialHandle* handle, const float rgba[4]);
int  R0MaterialHandleSetBlendType(R0MaterialHandle* handle, uint32_t type, int alsoMaterial);
R0Material* R0MaterialHandleGetMaterial(const R0MaterialHandle* handle);  // null for a row outside the table
// Stands in until the materials exist: mode 2 adds the block's missing
// materials and adds a reference to those present; unloading drops them.
int  R0MaterialLoadBlock(void* block, int mode);
int  R0MaterialUnloadBlock(void* block);
int  R0MaterialDropRef(int row);
// Stands in until the shadow map exists: no shadow pass runs.
int  R0ShadowMapGetPass();

// A material block's row: seven texture keys, then the record.
enum : uint32_t { R0_MATERIAL_BLOCK_ROW = 1068, R0_MATERIAL_BLOCK_HEAD = 12 };
