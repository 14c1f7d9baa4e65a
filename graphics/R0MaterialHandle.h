// Material handles: what draw objects hold instead of a material row. A
// handle keeps the blend type, texture, colour (0-1) and switches that are
// written into its material before drawing.
#pragma once
#include <cstdint>

#include "R0Material.h"

struct R0MaterialHandle {
  int32_t  row;
  uint32_t blendType;
  uint32_t texture;
  float    color[4];      // R, G, B, A on a 0-1 scale
  uint8_t  ownsMaterial;  // the handle made the row and drops its reference when destroyed
  uint8_t  translucent;
  uint8_t  vertexColor;
  uint8_t  applied;       // cleared for every shared handle once a frame
  float    scroll[2];     // UV scroll offset u, v
};

// A handle on a new material of that name: blend type 1, colour white, owns
// its material; null when no row or memory is left.
R0MaterialHandle* R0MaterialHandleCreate(const char* name);
// A handle on an existing row, read from it; it does not own the row.
R0MaterialHandle* R0MaterialHandleCreateFromIndex(int row);
void              R0MaterialHandleDestroy(R0MaterialHandle* handle);  // null accepted

// Writes the handle into its material. Alpha is scaled by 250, not 255, so
// a handle read back from a material it wrote has alpha x 250/255.
void R0MaterialHandleApply(R0MaterialHandle* handle);
void R0MaterialHandleRead(R0MaterialHandle* handle);

void R0MaterialHandleGetColor(const R0MaterialHandle* handle, float rgba[4]);
void R0MaterialHandleSetColor(R0MaterialHandle* handle, const float rgba[4]);  // clears vertex colour
void R0MaterialHandleSetTexture(R0MaterialHandle* handle, uint32_t texture);
void R0MaterialHandleSetTranslucent(R0MaterialHandle* handle, uint8_t translucent);
uint8_t R0MaterialHandleIsTranslucent(const R0MaterialHandle* handle);
void R0MaterialHandleSetNoShadow(R0MaterialHandle* handle, uint8_t noShadow);
R0Material* R0MaterialHandleGetMaterial(const R0MaterialHandle* handle);  // null for a row outside the table
uint32_t    R0MaterialHandleGetKey(const R0MaterialHandle* handle);
// Layered types (0x10000 and above) keep their type; alsoMaterial writes
// the material's type word too.
void R0MaterialHandleSetBlendType(R0MaterialHandle* handle, uint32_t type, bool alsoMaterial);
