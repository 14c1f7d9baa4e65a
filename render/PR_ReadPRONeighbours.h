// What the PRO reader needs of the shader lists, the buffer records and the
// conversion of segments to buffers, behind four calls of its own.
#pragma once
#include "PR_ReadPROInternal.h"

// A shader as a shader chunk holds it, checked; pointers into the image.
struct PR_ProShader {
  bool           vertex;
  char           name[32];
  uint32_t       declaration;
  uint16_t       value;  // the extra 16 bits of the third layouts
  int32_t        kind;   // 0 assembly, 2 high-level text
  const uint8_t* code;
  uint32_t       codeLength;
  const uint8_t* second;
  uint32_t       secondLength;
  const uint8_t* declText;
  uint32_t       declLength;
  uint32_t       constantCount, constantSize;  // records of 24 or 56 bytes
  const uint8_t* constants;
};

// Adds a shader to its list unless one of its name is known.
void PR_ProAddShader(const PR_ProShader& shader);
// Stores the shaders a material names into the material.
void PR_ProBindMaterialShaders(int row);
// Builds the current segment's buffer entry from a checked buffer chunk.
bool PR_ProBuildBuffers(PR_ProLoad& load, uint16_t id, bool shared, const PR_ProGroup* groups, uint32_t count);
// Converts a model without ready-made buffers for drawing.
void PR_ProConvertModel(PR_Object* model);
