// The PRO chunk reader: the root, the top-level chunks, the segments with
// their geometry and keys, and the material list. Files are outside input:
// every count, string, index and link is checked against the chunk that
// holds it, and a file with one bad chunk is refused whole, so that a
// model is either complete or not made at all.
#include "PR_ReadPRO.h"

#include "PR_Error.h"
#include "PR_Memory.h"
#include "PR_ReadPROInternal.h"
#include "R0MemFile.h"
#include "PR_ConvertTnL.h"
#include "PR_Shader.h"
#include "R0Material.h"
#include <type_traits>

#include <cstring>
#include <vector>

static PR_ProLoad s_load;
static bool       s_refused;

typedef bool (*PR_ChunkReader)(uint16_t id, PR_Span body);

static constexpr uint32_t kHeader = 6;

// Reads the chunk sequence of a body. At the top level a length of 0 is a
// format error; inner chunks shorter than their header end the sequence, as
// does a chunk that runs past its parent.
static void ReadSequence(PR_Span parent, bool top, PR_ChunkReader reader) {
  uint32_t pos = 0;
  while (!s_refused && parent.size - pos >= kHeader) {
    uint16_t id;
    uint32_t length;
    memcpy(&id, parent.data + pos, 2);
    memcpy(&length, parent.data + pos + 2, 4);
    if (length == 0 && top) {
      PR_Error(PR_ERROR_FILE, "Error in file format", "LoadPRO");
      s_refused = true;
      return;
    }
    if (length < kHeader || length > parent.size - pos) return;
    if (!reader(id, PR_MakeSpan(parent.data + pos + kHeader, length - kHeader))) s_refused = true;
    pos += length;
  }
}

static char* CopyString(const char* text) {
  const uint32_t n = uint32_t(strlen(text)) + 1;
  char* copy = static_cast<char*>(PR_MemAlloc(n));
  if (copy) memcpy(copy, text, n);
  return copy;
}

int32_t PR_ProTranslateMaterial(const PR_ProLoad& load, uint32_t m) {
  if (load.translationCount == 0) return int32_t(m);
  return m < PR_PRO_MAX_MATERIALS ? load.translation[m] : 0;
}

const int32_t* PR_GetLoadedMaterials(int* count) {
  *count = s_load.translationCount;
  return s_load.translation;
}

static void RaiseKeyTime(int32_t time) {
  if (time > s_load.lastKeyTime) s_load.lastKeyTime = time;
}

// Segment chunks --------------------------------------------------------

static bool ReadVertices(PR_Segment& segment, PR_Span& body) {
  const uint32_t count = body.U32();
  if (segment.vertices || !body.Holds(count, 18)) return false;
  segment.vertices = PR_AllocArray<PR_Vertex>(count);
  segment.screenVertices = PR_AllocArray<PR_ScreenVertex>(count);
  if (count && (!segment.vertices || !segment.screenVertices)) return false;
  segment.vertexCount = int32_t(count);
  for (uint32_t i = 0; i < count; ++i) {
    PR_Vertex& v = segment.vertices[i];
    v.x = body.F32(), v.y = body.F32(), v.z = body.F32();
    for (int16_t& n : v.normal) n = body.S16();
    v.screen = &segment.screenVertices[i];
  }
  return !body.failed;
}

static bool ReadFaces(PR_Segment& segment, PR_Span& body) {
  const uint32_t count = body.U32();
  if (segment.faces || !body.Holds(count, 203)) return false;
  segment.faces = PR_AllocArray<PR_Face>(count);
  if (count && !segment.faces) return false;
  segment.faceCount = int32_t(count);
  for (uint32_t i = 0; i < count; ++i) {
    PR_Face& f = segment.faces[i];
    f.material = uint16_t(PR_ProTranslateMaterial(s_load, body.U16()));
    f.material2 = uint16_t(PR_ProTranslateMaterial(s_load, body.U16()));
    for (int k = 0; k < 3; ++k) {
      const int32_t index = body.S32();
      if (index < 0 || index >= segment.vertexCount) return false;
      f.indices[k] = index;
      f.vertices[k] = &segment.vertices[index];
    }
    for (int p = 0; p < 21; ++p) f.u[p] = body.F32(), f.v[p] = body.F32();
    body.Take(f.colors, 12);
    for (int16_t& n : f.normal) n = body.S16();
    f.flags = body.U8();
  }
  return !body.failed;
}

static bool ReadLayers(PR_Segment& segment, PR_Span& body) {
  const uint32_t count = body.U32();
  const uint32_t faces = uint32_t(segment.faceCount);
  if (segment.layers[0] || count > PR_PRO_MAX_LAYERS || !body.Holds(uint64_t(count) * faces, 24)) return false;
  segment.layerCount = int32_t(count);
  for (uint32_t k = 0; k < count && faces; ++k) {
    segment.layers[k] = PR_AllocArray<float>(faces * 6);
    if (!segment.layers[k]) return false;
    body.Take(segment.layers[k], faces * 24);
  }
  return !body.failed;
}

template <typename Key> static bool ReadKeys(Key*& keys, int32_t& keyCount, PR_Span& body, uint32_t size) {
  const uint32_t count = body.U32();
  if (keys || !body.Holds(count, size)) return false;
  keys = PR_AllocArray<Key>(count);
  if (count && !keys) return false;
  keyCount = int32_t(count);
  for (uint32_t i = 0; i < count; ++i) {
    Key& key = keys[i];
    key.time = body.S32();
    key.flags = body.U16();
    body.Take(key.carried, 20);
    if constexpr (std::is_same_v<Key, PR_Keyframe>) {
      body.Take(&key.relative, 16);
      body.Take(key.carried2, 64);
      body.Take(&key.absolute, 16);
    } else {
      body.Take(key.value, 12);
      body.Take(key.carried2, 64);
    }
    RaiseKeyTime(key.time);
  }
  return !body.failed;
}

// Links are kept as numbers until every segment is read: a link may name a
// later segment. The block lives only as long as the load.
static int32_t* s_links;

static bool ReadSegmentChunk(uint16_t id, PR_Span body) {
  PR_Object* model = s_load.model;
  if (id == PR_CHUNK_SEGMENT) {
    if (s_load.segment + 1 >= model->segmentCount) return false;
    PR_Segment& segment = model->segments[++s_load.segment];
    segment.index = s_load.segment;
    segment.layerCount = 0;
    const char* name = body.String(PR_PRO_MAX_STRING);
    return name && (segment.name = CopyString(name)) != nullptr;
  }
  if (s_load.segment < 0) return false;
  PR_Segment& segment = model->segments[s_load.segment];
  switch (id) {
  case PR_CHUNK_FLAGS: segment.flags = body.U32(); break;
  case PR_CHUNK_SEGMENT_BOX: body.Take(&segment.box, sizeof(PR_BoundingBox)); break;
  case PR_CHUNK_VERTICES: return ReadVertices(segment, body);
  case PR_CHUNK_FACES: return ReadFaces(segment, body);
  case PR_CHUNK_LAYERS: return ReadLayers(segment, body);
  case PR_CHUNK_BUFFERS1:
  case PR_CHUNK_SKINNED:
  case PR_CHUNK_BUFFERS2: return PR_ReadPROBuffers(s_load, id, body);
  case PR_CHUNK_PIVOT: body.Take(segment.pivot, 12); break;
  case PR_CHUNK_BASE_MATRIX: body.Take(&segment.baseMatrix, 64); break;
  case PR_CHUNK_ROTATION_KEYS: return ReadKeys(segment.rotationKeys, segment.rotationKeyCount, body, 122);
  case PR_CHUNK_POSITION_KEYS: return ReadKeys(segment.positionKeys, segment.positionKeyCount, body, 102);
  case PR_CHUNK_SCALE_KEYS: return ReadKeys(segment.scaleKeys, segment.scaleKeyCount, body, 102);
  case PR_CHUNK_LINKS:
    for (int k = 0; k < 3; ++k) s_links[size_t(s_load.segment) * 3 + k] = body.S32();
    break;
  default: break;
  }
  return !body.failed;
}

// Links out of range are dropped, and so is every link that would close a
// loop (found as a back edge of a depth-first walk), so that walks of the
// segment tree always end.
static void ResolveLinks(PR_Object* model) {
  const int n = model->segmentCount;
  std::vector<uint8_t> state(size_t(n), 0);  // 0 unseen, 1 on the walk, 2 done
  std::vector<std::pair<int, int>> stack;
  auto target = [&](int s, int k) -> int32_t& { return s_links[size_t(s) * 3 + k]; };
  for (int s = 0; s < n; ++s)
    for (int k = 0; k < 3; ++k)
      if (target(s, k) < 0 || target(s, k) >= n) target(s, k) = -1;
  for (int root = 0; root < n; ++root) {
    if (state[size_t(root)]) continue;
    stack.push_back({root, 0});
    state[size_t(root)] = 1;
    while (!stack.empty()) {
      auto& [s, k] = stack.back();
      if (k == 3) {
        state[size_t(s)] = 2;
        stack.pop_back();
        continue;
      }
      int32_t& t = target(s, k++);
      if (t < 0) continue;
      if (state[size_t(t)] == 1) t = -1;  // back to a segment on the walk: a loop
      else if (state[size_t(t)] == 0) state[size_t(t)] = 1, stack.push_back({t, 0});
    }
  }
  for (int s = 0; s < n; ++s) {
    PR_Segment& segment = model->segments[s];
    PR_Segment** links[3] = {&segment.child, &segment.sibling, &segment.link3};
    for (int k = 0; k < 3; ++k) *links[k] = target(s, k) < 0 ? nullptr : &model->segments[target(s, k)];
  }
}

static bool ReadObject(PR_Span body) {
  PR_Object* model = s_load.model;
  const uint32_t count = body.U32();
  if (body.failed || model->segments) return false;
  if (count == 0) return true;
  // Every segment needs at least the header of its own chunk.
  if (!body.Holds(count, kHeader)) return false;
  model->segments = PR_AllocArray<PR_Segment>(count);
  if (!model->segments) return false;
  model->segmentCount = int32_t(count);
  s_links = static_cast<int32_t*>(PR_MemAlloc(count * 12));
  if (!s_links) return false;
  memset(s_links, 0xFF, count * 12);  // -1: no link
  ReadSequence(PR_MakeSpan(body.Here(), body.Left()), false, ReadSegmentChunk);
  if (!s_refused) ResolveLinks(model);
  return true;
}

// Material list ----------------------------------------------------------

static bool ReadMaterialChunk(uint16_t id, PR_Span body) {
  if (id == PR_CHUNK_MATERIAL_KEY) {
    s_load.materialKey = body.U32();
    return !body.failed;
  }
  if (id != PR_CHUNK_MATERIAL_END) return true;
  if (s_load.translationCount == PR_PRO_MAX_MATERIALS) return false;
  // A material missing from the table keeps its place as row 0, so that the
  // file's later material numbers still name their own materials.
  const int row = R0MaterialFindByKey(s_load.materialKey);
  s_load.translation[s_load.translationCount++] = row < 0 ? 0 : row;
  return true;
}

// Top level --------------------------------------------------------------

static bool ReadTopChunk(uint16_t id, PR_Span body) {
  PR_Object* model = s_load.model;
  switch (id) {
  case PR_CHUNK_NAME: {
    const char* name = body.String(PR_PRO_MAX_STRING);
    if (!name) return false;
    PR_MemFree(model->name);
    return (model->name = CopyString(name)) != nullptr;
  }
  case PR_CHUNK_OBJECT: return ReadObject(body);
  case PR_CHUNK_MATERIALS: ReadSequence(body, false, ReadMaterialChunk); return true;
  case PR_CHUNK_BOX: return body.Take(&model->box, sizeof(PR_BoundingBox));
  case PR_CHUNK_VSHADERS1:
  case PR_CHUNK_VSHADERS2:
  case PR_CHUNK_VSHADERS3:
  case PR_CHUNK_PSHADERS1:
  case PR_CHUNK_PSHADERS2:
  case PR_CHUNK_PSHADERS3: return PR_ReadPROShaders(id, body);
  default: return true;
  }
}

// A material keeps the records of the shaders it names, or null.
static void BindShaders(int row) {
  if (!g_R0MaterialTable || row < 0 || row >= g_R0MaterialCount) return;
  R0Material& material = g_R0MaterialTable[row];
  char name[sizeof material.pixelShaderName + 1] = {};
  memcpy(name, material.vertexShaderName, sizeof material.vertexShaderName);
  material.vertexShader = name[0] ? PR_FindVertexShader(name) : nullptr;
  memcpy(name, material.pixelShaderName, sizeof material.pixelShaderName);
  material.pixelShader = name[0] ? PR_FindPixelShader(name) : nullptr;
}

static void Finish(PR_Object* model) {
  PR_RegisterPROShaders();
  model->lastKeyTime = s_load.lastKeyTime;
  for (int k = 0; k < s_load.translationCount; ++k) BindShaders(s_load.translation[k]);
  if (s_load.skinned) {
    for (int s = 0; s < model->segmentCount; ++s) model->segments[s].flags |= PR_SEGMENT_SKINNED;
  } else if (model->segmentBuffers) {
    for (int s = 0; s < model->segmentCount; ++s) model->segments[s].flags |= PR_SEGMENT_HARDWARE;
  } else {
    PR_ConvertObjectToTnL(model);
  }
}

PR_Object* LoadPRO(R0MemFile* file) {
  if (!file) return nullptr;
  PR_Span image = PR_MakeSpan(file->data + file->position, uint32_t(file->size - file->position));
  const uint16_t id = image.U16();
  const uint32_t length = image.U32();
  if (image.failed || id != PR_CHUNK_ROOT) return nullptr;
  s_load = PR_ProLoad{};
  s_load.segment = -1;
  s_load.lastKeyTime = -1;
  s_refused = false;
  PR_DropPROShaders();
  s_load.model = static_cast<PR_Object*>(PR_MemAllocZeroed(sizeof(PR_Object)));
  if (!s_load.model) return nullptr;
  // A root longer than the file is read as far as the file goes.
  const uint32_t end = length < kHeader ? kHeader : length;
  ReadSequence(PR_MakeSpan(image.data + kHeader, (end < image.size ? end : image.size) - kHeader), true,
               ReadTopChunk);
  PR_Object* model = s_load.model;
  s_load.model = nullptr;
  PR_MemFree(s_links);
  s_links = nullptr;
  if (s_refused) {
    PR_DropPROShaders();
    PR_FreeObject(model);
    return nullptr;
  }
  Finish(model);
  return model;
}

PR_Object* PR_ReadPROFile(const char* fileName) {
  R0MemFile* file = fileName ? R0MemFileOpen(fileName) : nullptr;
  if (!file) return nullptr;
  PR_Object* model = LoadPRO(file);
  R0MemFileClose(file);
  return model;
}

// Vertex-colour adjustment ----------------------------------------------

static int   s_colorMode;
static float s_color[4];

void PR_SetModelColorMode(int mode, const float* rgba) {
  s_colorMode = mode;
  for (int k = 0; k < 4; ++k) s_color[k] = rgba ? rgba[k] : 0.0f;
}

uint32_t PR_AdjustModelColor(uint32_t argb) {
  if (s_colorMode != 1 && s_colorMode != 2) return argb;
  // Channels from the top byte down: alpha, red, green, blue; the colour is
  // red, green, blue, alpha.
  static const int kComponent[4] = {3, 0, 1, 2};
  uint32_t out = 0;
  for (int c = 0; c < 4; ++c) {
    const int shift = 24 - 8 * c;
    const float channel = float((argb >> shift) & 0xFF);
    const float component = s_color[kComponent[c]];
    float value = s_colorMode == 1 ? channel * component : channel + float(int(component * 255.0f));
    value = value < 0.0f ? 0.0f : value > 255.0f ? 255.0f : value;
    out |= uint32_t(int(value)) << shift;
  }
  return out;
}
