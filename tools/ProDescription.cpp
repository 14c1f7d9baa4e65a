// The model description reader of sqpro.
#include "ProDescription.h"

#include <cstring>
#include <map>
#include <sstream>

// Builds a PwModel from description text and derives triangle buffers from a segment's faces. The
// parser works line by line and keeps a pointer to the segment opened last, which receives the
// geometry, keys and links that follow. A "buffers" statement runs the builder at once, so it
// covers just the faces read so far, and repeating it appends another set. The builder trusts the
// corner indices, which the parser has checked; another caller must make sure of them itself.
void PwAddLayout2Buffers(PwSegment* segment) {
  PwBuffers buffers;
  buffers.chunk = 0x1052;
  // The ordered map puts groups in ascending material order, whatever the face order: materials 2,
  // 0, 2 give group 0 with 3 vertices, then group 2 with 6.
  std::map<uint16_t, PwGroup> groups;
  for (const PwFace& face : segment->faces) {
    PwGroup& group = groups[face.material];
    group.material = face.material;
    if (group.batches.empty()) {
      group.batches.resize(1);
      group.batches[0].format = 0x152;  // position, normal, diffuse colour, one texture set
      group.batches[0].stride = 36;
    }
    PwBatch& b = group.batches[0];
    for (int k = 0; k < 3; ++k) {
      const PwVertex& v = segment->vertices[size_t(face.v[k])];
      const float n[3] = {v.normal[0] / 1024.0f, v.normal[1] / 1024.0f, v.normal[2] / 1024.0f};
      const uint8_t* c = face.colors[k];
      const uint32_t argb = uint32_t(c[3]) << 24 | uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2];
      // The seventh float only holds the place of the colour, which is copied over it at byte 24:
      // 12 bytes of position and 12 of normal come before it, 8 of texture coordinates after.
      const float record[9] = {v.x, v.y, v.z, n[0], n[1], n[2], 0, face.uv[k][0], face.uv[k][1]};
      const size_t at = b.vertices.size();
      b.vertices.resize(at + 36);
      memcpy(&b.vertices[at], record, 36);
      memcpy(&b.vertices[at + 24], &argb, 4);
      b.sources.push_back(uint32_t(face.v[k]));
      b.indices.push_back(b.vertexCount++);
    }
    b.indexCount = int32_t(b.indices.size());
    // Every group here has at least one face, so vertexCount is 3 or more and this cannot wrap
    // below zero.
    b.highest = b.vertexCount - 1;
  }
  for (auto& entry : groups) buffers.groups.push_back(entry.second);
  segment->buffers.push_back(buffers);
}

// Stops at the first bad statement and leaves the model as filled so far, so its content is only
// meaningful after true.
bool PwParseDescription(const std::string& text, PwModel* model, std::string* error) {
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  PwSegment* segment = nullptr;
  auto fail = [&](const char* why) {
    *error = "line " + std::to_string(number) + ": " + why;
    return false;
  };
  while (std::getline(lines, line)) {
    ++number;
    const size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream in(line);
    std::string word;
    if (!(in >> word)) continue;
    if (word == "model") {
      if (!(in >> model->name)) return fail("model needs a name");
      continue;
    }
    if (word == "material") {
      std::string key;
      if (!(in >> key)) return fail("material needs a key");
      model->hasMaterialList = true;
      model->materialKeys.push_back(uint32_t(std::stoul(key, nullptr, 0)));
      continue;
    }
    if (word == "segment") {
      model->segments.emplace_back();
      // Growing the vector can move its segments, so the pointer is taken afresh after each
      // addition.
      segment = &model->segments.back();
      if (!(in >> segment->name)) return fail("segment needs a name");
      continue;
    }
    if (!segment) return fail("a segment statement before the first segment");
    bool ok = true;
    if (word == "flags") {
      ok = bool(in >> segment->flags);
      segment->hasFlags = true;
    } else if (word == "pivot") {
      ok = bool(in >> segment->pivot[0] >> segment->pivot[1] >> segment->pivot[2]);
      segment->hasPivot = true;
    } else if (word == "link") {
      ok = bool(in >> segment->links[0] >> segment->links[1] >> segment->links[2]);
      segment->hasLinks = true;
    } else if (word == "vertex") {
      PwVertex v;
      ok = bool(in >> v.x >> v.y >> v.z);
      // The first normal component decides: without it the default normal stands, with it the
      // other two are required.
      if (ok && (in >> v.normal[0])) ok = bool(in >> v.normal[1] >> v.normal[2]);
      segment->vertices.push_back(v);
    } else if (word == "face") {
      PwFace f;
      ok = bool(in >> f.v[0] >> f.v[1] >> f.v[2]);
      // Corners may only name vertices already read, so a face must come after its vertices.
      for (int k = 0; ok && k < 3; ++k) ok = f.v[k] >= 0 && size_t(f.v[k]) < segment->vertices.size();
      if (ok && !(in >> f.material)) f.material = 0;
      segment->faces.push_back(f);
    } else if (word == "rotkey" || word == "poskey" || word == "scalekey") {
      PwKey k;
      const bool rotation = word == "rotkey";
      ok = bool(in >> k.time >> k.value[0] >> k.value[1] >> k.value[2]);
      if (ok && rotation) ok = bool(in >> k.value[3]);
      if (rotation) std::copy(k.value, k.value + 4, k.absolute);
      (rotation ? segment->rotationKeys : word == "poskey" ? segment->positionKeys : segment->scaleKeys).push_back(k);
    } else if (word == "buffers") {
      PwAddLayout2Buffers(segment);
    } else {
      return fail("unknown statement");
    }
    if (!ok) return fail("cannot read the values");
  }
  return true;
}
