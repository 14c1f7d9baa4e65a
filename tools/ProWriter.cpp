// The model file writer: the root, the name, the material list, the shader
// chunks, the object with its segment chunks, and the model's box.
#include "ProWriter.h"

#include <cstdio>
#include <cstring>

// Serialises a PwModel into nested chunks, each an id, a 32-bit length and a payload. PwBytes
// keeps a stack of open length fields: Begin reserves one and End fills in the one opened last, so
// the calls must pair up and nest. PwWriteModel opens the root and passes the same PwBytes down
// through the segment, buffer, key and shader writers, which append in file order. Counts and
// flags in the model are mostly written as given, so whoever fills it must keep them in step with
// the lists.
void PwBytes::Raw(const void* bytes, size_t n) {
  const uint8_t* p = static_cast<const uint8_t*>(bytes);
  data.insert(data.end(), p, p + n);
}

void PwBytes::Str(const std::string& text) { Raw(text.c_str(), text.size() + 1); }

void PwBytes::Begin(uint16_t id) {
  U16(id);
  open_.push_back(data.size());
  U32(0);
}

// Needs an open chunk. The saved position is that of the length field, so adding 2 takes in the
// id: an empty chunk gets length 6, one holding a single U32 gets 10.
void PwBytes::End() {
  const size_t at = open_.back();
  open_.pop_back();
  const uint32_t length = uint32_t(data.size() - at + 2);  // from the id on
  memcpy(&data[at], &length, 4);
}

// An empty list writes no chunk at all. A rotation key takes 122 bytes, a position or scale key
// 102, as those have three values and no absolute turn.
static void WriteKeys(PwBytes& out, uint16_t id, const std::vector<PwKey>& keys, bool rotation) {
  if (keys.empty()) return;
  out.Begin(id);
  out.U32(uint32_t(keys.size()));
  for (const PwKey& key : keys) {
    out.S32(key.time);
    out.U16(key.flags);
    for (int i = 0; i < 5; ++i) out.U32(0);
    for (int i = 0; i < (rotation ? 4 : 3); ++i) out.F32(key.value[i]);
    for (int i = 0; i < 64; ++i) out.U8(0);
    if (rotation)
      for (float f : key.absolute) out.F32(f);
  }
  out.End();
}

static void WritePalette(PwBytes& out, const PwBatch& b) {
  out.U32(uint32_t(b.palette.size()));
  // An empty palette is just its zero count; the first register is left out too.
  if (b.palette.empty()) return;
  out.U32(b.firstRegister);
  for (uint32_t bone : b.palette) out.U32(bone);
}

// The vertex and index counts come from the batch's fields, not from its lists, so the two must
// agree or a reader loses its place.
static void WriteBatch(PwBytes& out, const PwBuffers& buffers, size_t group, const PwBatch& b) {
  out.U32(b.vertexCount);
  out.S32(b.indexCount);
  out.U32(b.format);
  out.U32(b.stride);
  // This layout ends after its indices, which are always 16 bits wide; sources, palette and
  // closing words belong to the other two.
  if (buffers.chunk == 0x1050) {
    out.Raw(b.vertices.data(), b.vertices.size());
    for (uint32_t i : b.indices) out.U16(uint16_t(i));
    return;
  }
  // Skinned batches carry their vertex records whatever the shared flag says.
  if (buffers.chunk == 0x1051 || !buffers.shared || group == 0) {
    for (uint32_t s : b.sources) out.U32(s);
    out.Raw(b.vertices.data(), b.vertices.size());
  }
  // The vertex count picks the width, not the index values: 65535 vertices still give 16-bit
  // indices, 65536 give 32-bit ones.
  for (uint32_t i : b.indices) b.vertexCount > 65535 ? out.U32(i) : out.U16(uint16_t(i));
  WritePalette(out, b);
  if (buffers.chunk == 0x1051) {
    out.U32(b.words[0]), out.U32(b.words[1]);
  } else {
    out.U32(b.lowest), out.U32(b.highest);
  }
}

static void WriteBuffers(PwBytes& out, const PwBuffers& buffers) {
  out.Begin(buffers.chunk);
  out.U32(0);
  if (buffers.chunk != 0x1050) out.U32(buffers.shared);
  out.U32(uint32_t(buffers.groups.size()));
  for (size_t g = 0; g < buffers.groups.size(); ++g) {
    out.U32(buffers.groups[g].material);
    out.U32(uint32_t(buffers.groups[g].batches.size()));
    for (const PwBatch& b : buffers.groups[g].batches) WriteBatch(out, buffers, g, b);
  }
  out.End();
}

static void WriteSegment(PwBytes& out, const PwSegment& s) {
  out.Begin(0x1010), out.Str(s.name), out.End();
  if (s.hasFlags) out.Begin(0x1020), out.U32(s.flags), out.End();
  if (s.hasBox) out.Begin(0x1022), out.Raw(s.box, 244), out.End();
  if (s.writeVertices || !s.vertices.empty()) {
    out.Begin(0x1030);
    out.U32(uint32_t(s.vertices.size()));
    for (const PwVertex& v : s.vertices) {
      out.F32(v.x), out.F32(v.y), out.F32(v.z);
      // The cast keeps the bit pattern, so -1024 is stored as 0xFC00.
      for (int16_t n : v.normal) out.U16(uint16_t(n));
    }
    out.End();
  }
  if (!s.faces.empty()) {
    out.Begin(0x1040);
    out.U32(uint32_t(s.faces.size()));
    // Each face is a fixed 203 bytes, 168 of them the 21 coordinate pairs, used or not.
    for (const PwFace& f : s.faces) {
      out.U16(f.material), out.U16(f.material2);
      for (int32_t v : f.v) out.S32(v);
      for (const auto& uv : f.uv) out.F32(uv[0]), out.F32(uv[1]);
      out.Raw(f.colors, 12);
      for (int16_t n : f.normal) out.U16(uint16_t(n));
      out.U8(f.flags);
    }
    out.End();
  }
  if (!s.layers.empty()) {
    out.Begin(0x4000);
    out.U32(uint32_t(s.layers.size()));
    // No length is stored per layer, so each must hold exactly six floats for every face.
    for (const auto& layer : s.layers)
      for (float f : layer) out.F32(f);
    out.End();
  }
  for (const PwBuffers& b : s.buffers) WriteBuffers(out, b);
  if (s.hasPivot) out.Begin(0x1F00), out.Raw(s.pivot, 12), out.End();
  if (s.hasBase) out.Begin(0x1F10), out.Raw(s.base, 64), out.End();
  WriteKeys(out, 0x1F20, s.rotationKeys, true);
  WriteKeys(out, 0x1F30, s.positionKeys, false);
  WriteKeys(out, 0x1F40, s.scaleKeys, false);
  if (s.hasLinks) out.Begin(0x1F50), out.Raw(s.links, 12), out.End();
}

// The length goes in front and no terminator follows, so a block may contain zero bytes, unlike
// text written with Str.
static void WriteBlock(PwBytes& out, const std::string& block) {
  out.U32(uint32_t(block.size()));
  out.Raw(block.data(), block.size());
}

static void WriteShader(PwBytes& out, const PwShader& s) {
  out.Begin(s.chunk);
  out.U16(1);
  out.Str(s.name);
  out.U32(s.declaration);
  const bool third = s.chunk == 0x3102 || s.chunk == 0x3203;
  if (third) out.U32(s.kind);
  WriteBlock(out, s.code);
  if (s.chunk == 0x3101 || s.chunk == 0x3102) WriteBlock(out, s.second), WriteBlock(out, s.declText);
  out.U32(uint32_t(s.constants.size()));
  // Records carry no size of their own; only their number is stored.
  for (const auto& record : s.constants) out.Raw(record.data(), record.size());
  out.End();
}

std::vector<uint8_t> PwWriteModel(const PwModel& model) {
  PwBytes out;
  // The root stays open until the very end, so its length is that of the whole file.
  out.Begin(0x0303);
  out.Begin(0x0000), out.F32(1.0f), out.End();
  if (!model.name.empty()) out.Begin(0x0100), out.Str(model.name), out.End();
  // The flag decides, not the keys: a list without keys still writes an empty 0x2100 chunk.
  if (model.hasMaterialList) {
    out.Begin(0x2100);
    for (uint32_t key : model.materialKeys) {
      out.Begin(0x2101), out.Str("material"), out.End();  // a sub-chunk the reader passes over
      out.Begin(0x2119), out.U32(key), out.End();
      out.Begin(0x2199), out.End();
    }
    out.End();
  }
  for (const PwShader& s : model.shaders) WriteShader(out, s);
  out.Begin(0x1000);
  out.U32(uint32_t(model.segments.size()));
  for (const PwSegment& s : model.segments) WriteSegment(out, s);
  out.End();
  if (model.hasBox) out.Begin(0x3010), out.Raw(model.box, 244), out.End();
  out.End();
  return out.data;
}

PwModel PwTriangleModel(const std::string& name) {
  PwModel model;
  model.name = name;
  PwSegment s;
  s.name = "tri";
  s.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  // A default face already names corners 0, 1 and 2, which are the three vertices above.
  s.faces.resize(1);
  model.segments.push_back(s);
  return model;
}

PwModel PwBonesModel(int count) {
  PwModel bones;
  bones.name = "bones";
  for (int i = 0; i < count; ++i) {
    PwSegment s;
    s.name = "bone" + std::to_string(i);
    s.rotationKeys.resize(1);
    bones.segments.push_back(s);
  }
  return bones;
}

bool PwSaveFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Closing comes first so that the file is closed even after a short write; buffered bytes may
  // also fail only here.
  return fclose(f) == 0 && ok;
}
