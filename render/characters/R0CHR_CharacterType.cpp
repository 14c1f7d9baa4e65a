// The character type table and the loading of one type from a character
// archive: the type text, then per layer the motion keywords, mesh, boxes,
// motions, skeleton, weights and the bones' key buffers. A type found again
// in its own context gains a reference instead of loading twice; a type
// whose motions come from another holds a reference on that source, so the
// source cannot go while the sharer still plays its motions.
#include "R0CHR_CharacterType.h"

#include "PR_ConvertTnL.h"
#include "PR_Error.h"
#include "PR_Context.h"
#include "PR_Memory.h"
#include "PR_ReadPRO.h"
#include "PR_SegmentBuffer.h"
#include "R0CHR_Archive.h"
#include "R0MemFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

static R0CHR_CharacterType* s_types;
static int32_t*             s_refs;
static int                  s_rowCount;

int R0CHR_MotionBlendOn;
int R0CHR_MotionBlendFrames;

static bool Valid(int index) { return s_types && index >= 0 && index < s_rowCount && s_types[index].name[0]; }

R0CHR_CharacterType* R0CHR_GetCharacterType(int index) { return Valid(index) ? &s_types[index] : nullptr; }
int R0CHR_GetCharacterTypeCount() { return s_rowCount; }
int R0CHR_GetTypeReferences(int index) { return Valid(index) && s_refs ? s_refs[index] : 0; }

void R0CHR_InitializeCharacterTypes(int rows) {
  if (rows < 0) rows = 0;
  s_types = rows ? static_cast<R0CHR_CharacterType*>(PR_MemAllocZeroed(uint32_t(rows) * sizeof(R0CHR_CharacterType)))
                 : nullptr;
  s_refs = PR_InGlobalContext([rows] { return PR_AllocArray<int32_t>(uint32_t(rows)); });
  s_rowCount = s_types && s_refs ? rows : 0;
  R0CHR_MotionBlendOn = 1;
  R0CHR_MotionBlendFrames = 5;
}

int R0CHR_FindCharacterType(const char* name) {
  if (!name || !s_types) return -1;
  const int context = PR_GetContext();
  for (int i = 0; i < s_rowCount; ++i)
    if (s_types[i].name[0] && s_types[i].context == context && !R0CStrCompareNoCase(s_types[i].name, name)) return i;
  return -1;
}

int R0CHR_IsLastTypeReference(int index) { return Valid(index) && s_refs[index] == 1; }

// Freeing -----------------------------------------------------------------

static void ClearKeyPointers(PR_Object* model) {
  for (int s = 0; model && s < model->segmentCount; ++s) {
    PR_Segment& segment = model->segments[s];
    segment.rotationKeys = nullptr, segment.positionKeys = nullptr, segment.scaleKeys = nullptr;
    segment.rotationKeyCount = segment.positionKeyCount = segment.scaleKeyCount = 0;
  }
}

static void FreeLayer(R0CHR_Layer& layer, bool shared) {
  if (!shared) {
    R0CHR_FreeMotionData(layer.motionData);
    R0CHR_FreeMotionBlock(layer.motionInfo);
    PR_MemFree(layer.morphData);
  }
  // ANM keys handed to the mesh belong to the motion data; the bones' key
  // buffers are the type's own and go with the bones model.
  if (layer.animationKind == R0CHR_KIND_ANM) ClearKeyPointers(layer.mesh);
  // The skinning context may still name this layer's bones and weights: the
  // next model converted would read them after they are gone.
  const PR_DrawState* draw = PR_GetDrawState();
  if ((layer.weights && draw->skin == layer.weights) || (layer.bones && draw->boneSegments == layer.bones->segments))
    PR_SetSkinningContext(nullptr, 0, nullptr);
  PR_FreeObject(layer.mesh);
  PR_FreeObject(layer.bones);
  R0CHR_FreeWeights(layer.weights);
  layer = R0CHR_Layer{};
}

static void FreeType(int index) {
  R0CHR_CharacterType& type = s_types[index];
  const bool shared = type.flags & R0CHR_SHARE_ANIMATIONS;
  for (int l = 0; type.layers && l < type.layerCount; ++l) FreeLayer(type.layers[l], shared);
  PR_MemFree(type.layers);
  type.layers = nullptr;
  type.layerCount = 0;
  type.name[0] = 0;
  s_refs[index] = 0;
  const int source = type.sharedRow;
  type.sharedRow = -1;
  if (shared && source >= 0 && source != index) R0CHR_ReleaseCharacterType(source);
}

int R0CHR_ReleaseCharacterType(int index) {
  if (!Valid(index)) return 0;
  if (--s_refs[index] > 0) return 1;
  FreeType(index);
  return 0;
}

void R0CHR_ShutdownCharacterTypes() {
  if (!s_types) return;
  const int context = PR_GetContext();
  // Sharers first, so that each gives back its reference on its source.
  for (int pass = 0; pass < 2; ++pass)
    for (int i = 0; i < s_rowCount; ++i) {
      R0CHR_CharacterType& type = s_types[i];
      const bool sharer = type.flags & R0CHR_SHARE_ANIMATIONS;
      if (!type.name[0] || (context != 0 && type.context != context) || sharer != (pass == 0)) continue;
      s_refs[i] = 1;
      R0CHR_ReleaseCharacterType(i);
    }
  if (context != 0) return;
  PR_MemFree(s_types);
  s_types = nullptr;
  s_rowCount = 0;
  PR_FreeTnLWorkBuffers();
  PR_InGlobalContext([] {
    PR_MemFree(s_refs);
    return 0;
  });
  s_refs = nullptr;
}

// Loading -----------------------------------------------------------------

// Box of a mesh segment from the type text: extents, corners, and the radius
// as the largest distance from the segment's own centre to a side.
static void ApplyBox(PR_Segment& segment, const R0CHR_SegmentBox& b) {
  PR_BoundingBox& box = segment.box;
  box.minX = b.minX, box.maxX = b.maxX, box.minY = b.minY, box.maxY = b.maxY, box.minZ = b.minZ, box.maxZ = b.maxZ;
  for (int c = 0; c < 8; ++c) {
    box.corners[c][0] = (c == 1 || c == 2 || c == 5 || c == 6) ? b.maxX : b.minX;
    box.corners[c][1] = (c == 2 || c == 3 || c == 6 || c == 7) ? b.maxY : b.minY;
    box.corners[c][2] = c >= 4 ? b.maxZ : b.minZ;
  }
  const float* centre = box.center;
  box.radius = std::max({centre[0] - b.minX, b.maxX - centre[0], centre[1] - b.minY, b.maxY - centre[1],
                         centre[2] - b.minZ, b.maxZ - centre[2]});
}

static void FreeKeyArrays(PR_Object* model) {
  for (int s = 0; model && s < model->segmentCount; ++s) {
    PR_Segment& segment = model->segments[s];
    PR_MemFree(segment.rotationKeys), PR_MemFree(segment.positionKeys), PR_MemFree(segment.scaleKeys);
  }
  ClearKeyPointers(model);
}

// The bones' key buffers hold the largest track of the motions the layer
// plays, its own or its source's.
static void GiveKeyBuffers(PR_Object* bones, const R0CHR_AnimData* motions) {
  int32_t most[3] = {0, 0, 0};
  for (int m = 0; motions && m < motions->motionCount; ++m)
    for (int t = 0; t < motions->motions[m].trackCount; ++t) {
      const R0CHR_AnimTrack& track = motions->motions[m].tracks[t];
      most[0] = std::max(most[0], track.rotationCount);
      most[1] = std::max(most[1], track.positionCount);
      most[2] = std::max(most[2], track.scaleCount);
    }
  for (int s = 0; s < bones->segmentCount; ++s) {
    PR_Segment& segment = bones->segments[s];
    segment.rotationKeys = PR_AllocArray<PR_Keyframe>(uint32_t(most[0]));
    segment.positionKeys = PR_AllocArray<PR_VectorKeyframe>(uint32_t(most[1]));
    segment.scaleKeys = PR_AllocArray<PR_VectorKeyframe>(uint32_t(most[2]));
  }
}

// Motion info and motion data of layer i; false after a fatal error.
static bool LoadMotions(R0CHR_CharacterType& type, int i, const R0CHR_CharacterType* source) {
  R0CHR_Layer& layer = type.layers[i];
  if (source) {
    const R0CHR_Layer* from = i < source->layerCount ? &source->layers[i] : nullptr;
    layer.motionInfo = from ? from->motionInfo : nullptr;
    if (layer.animationKind != R0CHR_KIND_ANB) {
      PR_FatalError("Error: Only skinned animations may be shared!", " ");
      return false;
    }
    if (!from || !from->motionData) {
      PR_FatalError("Error: Shared animation source must be loaded first!", " ");
      return false;
    }
    layer.motionData = from->motionData;
    layer.morphData = from->morphData;
    return true;
  }
  layer.motionInfo = static_cast<R0CHR_MotionBlock*>(PR_MemAllocZeroed(sizeof(R0CHR_MotionBlock)));
  if (layer.motionInfo && layer.motFile[0]) R0CHR_ParseMotions(layer.motionInfo, layer.motFile);
  return true;
}

static bool LoadLayer(R0CHR_CharacterType& type, int index, int i, const R0CHR_CharacterType* source) {
  R0CHR_Layer& layer = type.layers[i];
  if (source && (i >= source->layerCount)) {
    PR_FatalError("Error: Shared animation source must be loaded first!", " ");
    return false;
  }
  if (!source) LoadMotions(type, i, nullptr);
  layer.mesh = layer.meshFile[0] ? PR_ReadPROFile(layer.meshFile) : nullptr;
  type.index = index;
  type.loadedMotion = -1;
  for (int s = 0; layer.mesh && s < layer.mesh->segmentCount && s < R0CHR_BOXES; ++s)
    if (layer.boxes[s].used) ApplyBox(layer.mesh->segments[s], layer.boxes[s]);
  if (source) {
    if (!LoadMotions(type, i, source)) return false;
  } else if (layer.animFile[0]) {
    layer.motionData = R0CHR_ReadMotionFile(layer.animFile, layer.animationKind);
  }
  if (layer.animationKind == R0CHR_KIND_ANM) FreeKeyArrays(layer.mesh);
  if (layer.bonesFile[0]) {
    for (int s = 0; layer.mesh && s < layer.mesh->segmentCount; ++s) PR_MakeIdentityMatrix(&layer.mesh->segments[s].baseMatrix);
    layer.bones = PR_ReadPROFile(layer.bonesFile);
    layer.weights = R0CHR_ReadWeights(layer.weightFile, layer.mesh, layer.bones);
    if (layer.weights && (type.flags & R0CHR_HARDWARE_SKINNING)) R0CHR_ReadMatrices(layer.weights);
    if (layer.bones) {
      FreeKeyArrays(layer.bones);
      layer.bones->lastKeyTime = -1;
      GiveKeyBuffers(layer.bones, layer.motionData);
    }
  }
  return true;
}

static int FreeRow() {
  for (int i = 0; s_types && i < s_rowCount; ++i)
    if (!s_types[i].name[0]) return i;
  return -1;
}

// The name cut at its first '.', looked for within its first 64 characters.
static void BaseName(const char* fileName, char* base) {
  const char* dot = static_cast<const char*>(memchr(fileName, '.', strnlen(fileName, R0CHR_NAME)));
  const size_t n = dot ? size_t(dot - fileName) : strnlen(fileName, R0CHR_NAME - 1);
  memcpy(base, fileName, std::min<size_t>(n, R0CHR_NAME - 1));
  base[std::min<size_t>(n, R0CHR_NAME - 1)] = 0;
}

int R0CHR_LoadCharacterTypeFromLibrary(const char* fileName) {
  if (!fileName) return -1;
  char base[R0CHR_NAME], script[R0CHR_NAME + 4];
  BaseName(fileName, base);
  snprintf(script, sizeof script, "%s.SCR", base);
  R0MemFileBeginHandler(fileName);
  if (R0MemFileHandlerSize(script) <= 0) {
    R0MemFileEndHandler();
    return -1;  // no type text: nothing a caller could take for a row
  }
  const int index = FreeRow();
  if (index < 0) {
    R0MemFileEndHandler();
    PR_FatalError("Too many character types", " ");
    return -1;
  }
  R0CHR_CharacterType& type = s_types[index];
  strcpy(type.name, base);
  type.rotation[0] = type.rotation[1] = type.rotation[2] = 0.0f;
  type.scale[0] = type.scale[1] = type.scale[2] = 1.0f;
  type.flags = 0;
  type.sharedRow = -1;
  R0CHR_ParseTypeFile(&type, script);
  const R0CHR_CharacterType* source = nullptr;
  if (type.flags & R0CHR_SHARE_ANIMATIONS) {
    type.sharedRow = R0CHR_FindCharacterType(type.sharedSource);
    if (type.sharedRow < 0 || type.sharedRow == index) {
      type.sharedRow = -1;
      PR_FatalError("Cannot find shared animation source", "R0CHR_LoadCharacterTypeFromLibrary");
      type.flags &= ~R0CHR_SHARE_ANIMATIONS;  // nothing of a source is held
      FreeType(index);
      R0MemFileEndHandler();
      return -1;
    }
    source = &s_types[type.sharedRow];
    ++s_refs[type.sharedRow];
  }
  for (int i = 0; i < type.layerCount; ++i) {
    if (LoadLayer(type, index, i, source)) continue;
    FreeType(index);
    R0MemFileEndHandler();
    return -1;
  }
  type.words[0] = type.words[1] = 0;
  type.context = uint8_t(PR_GetContext());
  s_refs[index] = 1;
  R0MemFileEndHandler();
  return index;
}

// Loads through the archive in file, which stays the caller's.
static int LoadFromArchive(R0MemFile* file, const char* fileName) {
  R0MemFile* previous = R0CHR_GetArchiveFile();
  R0CHR_SetArchiveFile(file);
  const int index = R0CHR_LoadCharacterTypeFromLibrary(fileName);
  R0CHR_SetArchiveFile(previous);
  return index;
}

static int FoundAgain(const char* name) {
  const int found = R0CHR_FindCharacterType(name);
  if (found >= 0) ++s_refs[found];
  return found;
}

int R0CHR_LoadCharacterType(const char* name) {
  if (!name) return -1;
  const int found = FoundAgain(name);
  if (found >= 0) return found;
  char fileName[64];
  if (snprintf(fileName, sizeof fileName, "%s.chr", name) >= int(sizeof fileName)) return -1;
  R0MemFile* file = R0MemFileOpen(fileName);
  if (!file) return -1;
  const int index = LoadFromArchive(file, fileName);
  R0MemFileClose(file);
  return index;
}

int R0CHR_LoadCharacterTypeFromMemory(const char* name, void* data, int32_t size) {
  if (!name || !data || size < 0 || strlen(name) > 63) return -1;
  char base[R0CHR_NAME];
  BaseName(name, base);
  const int found = FoundAgain(base);
  if (found >= 0) return found;
  R0MemFile* file = R0MemFileOpenMemory(data, size);
  if (!file) return -1;
  const int index = LoadFromArchive(file, name);
  R0MemFileClose(file);
  return index;
}
