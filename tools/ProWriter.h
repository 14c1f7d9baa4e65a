// Writers of model files (PRO): a model described field by field becomes
// the chunk file the 3D library reads. Every chunk the reader knows can be
// written; what a description leaves empty is not written at all.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Little-endian byte output with nested chunks whose lengths are filled in
// when they close.
class PwBytes {
public:
  std::vector<uint8_t> data;
  void U8(uint8_t v) { data.push_back(v); }
  void U16(uint16_t v) { Raw(&v, 2); }
  void U32(uint32_t v) { Raw(&v, 4); }
  void S32(int32_t v) { Raw(&v, 4); }
  void F32(float v) { Raw(&v, 4); }
  void Raw(const void* bytes, size_t n);
  void Str(const std::string& text);  // with its terminator
  void Begin(uint16_t id);            // opens a chunk
  void End();                         // closes the chunk opened last
private:
  std::vector<size_t> open_;
};

struct PwVertex {
  float   x = 0, y = 0, z = 0;
  int16_t normal[3] = {0, 0, 1024};
};

struct PwFace {
  uint16_t material = 0, material2 = 0;
  int32_t  v[3] = {0, 1, 2};
  float    uv[21][2] = {};  // pair 3s + k: texture set s, corner k
  uint8_t  colors[3][4] = {};
  int16_t  normal[3] = {0, 0, 1024};
  uint8_t  flags = 0;
};

struct PwKey {
  int32_t  time = 0;
  uint16_t flags = 0;
  float    value[4] = {0, 0, 0, 1};  // rotation keys: the turn from the previous key
  float    absolute[4] = {0, 0, 0, 1};
};

struct PwBatch {
  uint32_t              vertexCount = 0;
  int32_t               indexCount = 0;  // negative: a strip
  uint32_t              format = 0, stride = 0;
  std::vector<uint8_t>  vertices;        // vertexCount x stride
  std::vector<uint32_t> sources;         // layouts 2 and skinned
  std::vector<uint32_t> indices;         // written 16 or 32 bits wide as the layout asks
  std::vector<uint32_t> palette;
  uint32_t              firstRegister = 0;
  uint32_t              lowest = 0, highest = 0;  // layout 2
  uint32_t              words[2] = {0, 0};        // skinned
};

struct PwGroup {
  uint32_t             material = 0;  // file numbering
  std::vector<PwBatch> batches;
};

struct PwBuffers {
  uint16_t             chunk = 0x1052;  // 0x1050, 0x1051 or 0x1052
  uint32_t             shared = 0;
  std::vector<PwGroup> groups;
};

struct PwSegment {
  std::string                     name;
  bool                            hasFlags = false;
  uint32_t                        flags = 0;
  bool                            hasBox = false;
  float                           box[61] = {};
  std::vector<PwVertex>           vertices;
  bool                            writeVertices = true;  // an empty list is still written
  std::vector<PwFace>             faces;
  std::vector<std::vector<float>> layers;  // per layer, six floats per face
  std::vector<PwBuffers>          buffers;
  bool                            hasPivot = false;
  float                           pivot[3] = {};
  bool                            hasBase = false;
  float                           base[16] = {};
  std::vector<PwKey>              rotationKeys, positionKeys, scaleKeys;
  bool                            hasLinks = false;
  int32_t                         links[3] = {-1, -1, -1};
};

struct PwShader {
  uint16_t                          chunk = 0x3100;  // 0x3100-0x3102, 0x3200, 0x3202, 0x3203
  std::string                       name;
  uint32_t                          declaration = 0;
  uint32_t                          kind = 0;  // third layouts
  std::string                       code, second, declText;
  std::vector<std::vector<uint8_t>> constants;  // records of 24 or 56 bytes
};

struct PwModel {
  std::string            name;
  bool                   hasMaterialList = false;
  std::vector<uint32_t>  materialKeys;  // one material per key
  std::vector<PwSegment> segments;
  std::vector<PwShader>  shaders;
  bool                   hasBox = false;
  float                  box[61] = {};
};

std::vector<uint8_t> PwWriteModel(const PwModel& model);
// A triangle of one segment with three vertices, for quick fixtures.
PwModel PwTriangleModel(const std::string& name);
// A skeleton of count bones ("bone0" ...), each with one rotation key.
PwModel PwBonesModel(int count);
bool PwSaveFile(const std::string& path, const std::vector<uint8_t>& bytes);
