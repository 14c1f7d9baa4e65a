// The material record that the graphics services own and the 3D library
// reads: its layout (also stored in material blocks, so the offsets are a
// file format), the one global table both sides share, and the search by
// name key that the library's model loader and segment drawing need.
#pragma once
#include <cstddef>
#include <cstdint>

struct R0Material {
  char     name[128];
  uint32_t typeWord;           // blend type and depth flags; the library compares the whole word
  int32_t  stageTexture[7];    // texture handles of stages 0-6, 0 or negative for none
  uint8_t  reserved160[52];
  float    color[4];           // R, G, B, A on a 0-255 scale
  uint8_t  stageCount;
  uint8_t  reserved229[23];
  float    specular[4];        // R, G, B, A on a 0-255 scale
  uint8_t  reserved268[16];
  float    specularPower;      // 0 = no specular
  uint8_t  twoSided;
  char     vertexShaderName[32];
  char     pixelShaderName[35];
  void*    vertexShader;       // the library's shader record found for the name, null when none
  void*    pixelShader;
  uint8_t  reserved364[128];
  int32_t  overlayIndex;       // cached row of the overlay material, -1 until looked up
  uint8_t  reserved496[72];
  uint32_t lit;                // lit switch of blend type 2
  uint32_t vertexColor;
  uint32_t translucent;
  uint8_t  reserved580[8];
  uint32_t alphaRef;           // alpha reference, also the changed mark
  uint8_t  reserved592[8];
  uint32_t shadeMode;
  uint8_t  reserved604[296];
  struct {
    uint32_t addressU;
    uint32_t addressV;
    uint8_t  reserved[8];
  } stage[7];
  uint8_t  reserved1012[16];
  uint16_t refCount;
  uint8_t  ownerContext;       // heap id of the loader, 0 = shared by all contexts
  uint8_t  noShadow;
  uint32_t nameKey;            // CRC-32 of the name as stored; 0 = free row
  uint32_t overlayKey;         // name key of the material drawn over this one, 0 = none
};
static_assert(sizeof(void*) == 4, "the record holds 32-bit pointers");
static_assert(sizeof(R0Material) == 1040);
static_assert(offsetof(R0Material, typeWord) == 128);
static_assert(offsetof(R0Material, stageTexture) == 132);
static_assert(offsetof(R0Material, color) == 212);
static_assert(offsetof(R0Material, stageCount) == 228);
static_assert(offsetof(R0Material, specular) == 252);
static_assert(offsetof(R0Material, specularPower) == 284);
static_assert(offsetof(R0Material, twoSided) == 288);
static_assert(offsetof(R0Material, vertexShaderName) == 289);
static_assert(offsetof(R0Material, pixelShaderName) == 321);
static_assert(offsetof(R0Material, vertexShader) == 356);
static_assert(offsetof(R0Material, pixelShader) == 360);
static_assert(offsetof(R0Material, overlayIndex) == 492);
static_assert(offsetof(R0Material, lit) == 568);
static_assert(offsetof(R0Material, vertexColor) == 572);
static_assert(offsetof(R0Material, translucent) == 576);
static_assert(offsetof(R0Material, alphaRef) == 588);
static_assert(offsetof(R0Material, shadeMode) == 600);
static_assert(offsetof(R0Material, stage) == 900);
static_assert(offsetof(R0Material, refCount) == 1028);
static_assert(offsetof(R0Material, ownerContext) == 1030);
static_assert(offsetof(R0Material, noShadow) == 1031);
static_assert(offsetof(R0Material, nameKey) == 1032);
static_assert(offsetof(R0Material, overlayKey) == 1036);

// The table: rows and row count, set by the graphics services; a row is free
// while its name key is 0.
extern R0Material* g_R0MaterialTable;
extern int         g_R0MaterialCount;

enum : int { R0_MATERIAL_NOT_FOUND = -14 };

// The first row whose name key is key (non-zero) and whose owner context is
// 0 or the caller's heap id; -14 otherwise.
int R0MaterialFindByKey(uint32_t key);
