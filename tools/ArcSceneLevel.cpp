// The demonstration level and the pieces it is made of.
#include "ArcSceneLevel.h"

#include "DrawObjectWriter.h"
#include "ProDescription.h"

#include <cstdio>

namespace {

// Object record classes and the records' order in the level's table.
enum : uint16_t { kWorldClass = 6, kCameraClass = 4, kLightClass = 5, kDrawClass = 2 };
// These values are the resource ids that instances use, so they must match the order in which
// ArcSceneLevel pushes its records. Drawn object n is record kFirstDrawn + n: the first is 3, the
// fifth 7.
enum : uint32_t { kWorld, kCamera, kLight, kFirstDrawn };
constexpr uint16_t kHasData = 0x2;
constexpr uint32_t kPreparedBlob = 0x10000;  // the handle asks for the blob to be prepared
constexpr uint16_t kCameraOn = 0x40, kLightOn = 0x100;
constexpr uint32_t kLevelPool = 8;  // resident in the loading level

// Writes a box as description text for PwParseDescription, from half extents: hx 0.5 makes a box 1
// wide. Its eight vertices are shared by the sides, so each normal points out along the corner's
// diagonal.
std::string BoxDescription(uint32_t material, float hx, float hy, float hz) {
  std::string text = "model box\nmaterial " + std::to_string(material) + "\nsegment body\n";
  const int n = 591;  // 1024 / sqrt(3)
  for (int corner = 0; corner < 8; ++corner) {
    // Bit 0 of the corner number chooses the sign of x, bit 1 of y, bit 2 of z. Corner 5 (binary
    // 101) is (+hx, -hy, +hz) with normal (591, -591, 591). The side table below relies on this
    // numbering.
    const int sx = corner & 1 ? 1 : -1, sy = corner & 2 ? 1 : -1, sz = corner & 4 ? 1 : -1;
    char line[96];
    snprintf(line, sizeof line, "vertex %g %g %g %d %d %d\n", sx * hx, sy * hy, sz * hz, sx * n, sy * n, sz * n);
    text += line;
  }
  // Two triangles a side, wound clockwise seen from outside.
  static const int sides[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}};
  for (const auto& s : sides) {
    char line[64];
    // Splits a side along its first and third corners: 4 5 7 6 becomes 4 5 7 and 4 7 6, which
    // keeps the winding.
    snprintf(line, sizeof line, "face %d %d %d\nface %d %d %d\n", s[0], s[1], s[2], s[0], s[2], s[3]);
    text += line;
  }
  return text + "buffers\n";
}

ArcInstance Instance(uint32_t record, uint32_t instanceId, uint16_t objectClass, const std::array<float, 3>& position) {
  // Filled by position, so it depends on the field order of ArcInstance; the two zeros are
  // parentId and idKey. The script selectors keep their default of -1.
  ArcInstance instance{record, instanceId, kHasData, 0, 0, objectClass, 4, position};
  return instance;
}

}  // namespace

ArcData ArcBoxObject(uint32_t material, float hx, float hy, float hz, const std::array<float, 4>& colour,
                     bool translucent, const std::vector<uint8_t>& animationSet) {
  PwModel model;
  std::string error;
  // A description that does not parse gives empty data, with the message dropped; callers see only
  // the emptiness.
  if (!PwParseDescription(BoxDescription(material, hx, hy, hz), &model, &error)) return ArcData();
  DwModel drawModel;
  drawModel.pro = PwWriteModel(model);
  // The id is the one named in the description text, and it also makes the name: 0x5101 gives
  // BOX20737.
  const DwMaterial own{"BOX" + std::to_string(material), material, {colour[0], colour[1], colour[2], colour[3]}, 1,
                       translucent ? 1u : 0u};
  drawModel.blocks.materials = {own};
  drawModel.animationSet = animationSet;
  return ArcData().Raw(DwWriteModel(drawModel));
}

ArcInstance ArcSceneCamera(uint32_t instanceId, const std::array<float, 3>& position, uint8_t anchor,
                           const std::array<float, 3>& clear) {
  // The horizontal angle is 60 degrees for every anchor. Dividing by the aspect gives 45 degrees
  // vertically for anchor 1 and 90 degrees for the others.
  const float fov = 1.0471976f, aspect = anchor == 1 ? 4.0f / 3.0f : 2.0f / 3.0f;
  ArcInstance camera = Instance(kCamera, instanceId, kCameraClass, position);
  camera.flagWord = kCameraOn;
  // From +72: a pad, no channel asked for, the rectangle, the clip planes,
  // the view angles, the anchor, no fog, the clear colour.
  camera.classFields.U32(0).U32(0xFFFFFFFF).U32(0).U32(0).U32(640).U32(480).F32(1).F32(1000);
  // The three zero bytes fill the anchor byte at +112 up to a full word, so the 24 bytes of fog
  // start at +116 and the clear colour at +140. Adding or dropping a field shifts all that follow.
  camera.classFields.F32(fov).F32(fov / aspect).U8(anchor).Zeros(3).Zeros(24);
  camera.classFields.F32(clear[0]).F32(clear[1]).F32(clear[2]).F32(1);
  return camera;
}

// drawn counts from 0 in the drawObjects list given to ArcSceneLevel, not in the record table.
ArcInstance ArcSceneDrawn(uint32_t drawn, uint32_t instanceId, const std::array<float, 3>& position, uint16_t flagWord) {
  ArcInstance object = Instance(kFirstDrawn + drawn, instanceId, kDrawClass, position);
  object.flagWord = flagWord;
  object.classFields.U32(0).U32(1).U32(0x3);  // blend type 1 keeps the materials'; channels 0 and 1
  return object;
}

ArcInstance ArcSceneLight(uint32_t instanceId) {
  ArcInstance light = Instance(kLight, instanceId, kLightClass, {0, 5, -10});
  light.flagWord = kLightOn;
  // A directional light: no cone, falloff and strength 1, white.
  light.classFields.U32(0).U32(0).F32(0).F32(0).F32(1).F32(1).F32(1).F32(1).F32(1);
  return light;
}

// Only the two ids are set. The flags stay 0, so no creation data follows.
ArcInstance ArcSceneWorld(uint32_t instanceId) { return {kWorld, instanceId}; }

// Each drawn record's two parts name its blob: the first, the collision
// part, holds no shape.
ArcChunk ArcSceneLevel(const std::vector<ArcData>& drawObjects, const std::vector<ArcInstance>& instances) {
  // These three must stay first and in this order, to sit at kWorld, kCamera and kLight.
  std::vector<std::optional<ArcData>> records = {ArcObjectRecord(kWorldClass, 0x60), ArcObjectRecord(kCameraClass, 0x61),
                                                 ArcObjectRecord(kLightClass, 0x62)};
  std::vector<std::optional<ArcData>> blobs;
  for (uint32_t i = 0; i < drawObjects.size(); ++i) {
    // The low bits are the blob's index in the "TrFm" table: object 2 gives 0x10002. Record and
    // blob are pushed in the same pass, so the index holds even if a draw object is empty.
    const ArcHandle part = {"TrFm", kPreparedBlob | i};
    records.push_back(ArcObjectRecord(kDrawClass, 0x70 + i, {part, part}));
    blobs.push_back(drawObjects[i]);
  }
  ArcChunk objects = ArcMakeTable("ObFm", true, kLevelPool, 0, std::move(records));
  // Set on the object table alone; the other two forms keep the version their maker gives them.
  objects.version = ArcVersion(2, 0);
  ArcChunk resources = ArcMakeTable("TrFm", true, kLevelPool, 0, std::move(blobs));
  return ArcMakeCat({objects, resources, ArcMakeBlock("InFm", true, kLevelPool, ArcInstanceBlock(instances))});
}

ArcChunk ArcDemoScene() {
  // The order of these boxes is what the first argument of ArcSceneDrawn refers to: index 2 is the
  // translucent green box, placed as instance 22. Inserting a box in the middle means renumbering
  // the calls below. Box 3 casts from y 2 and the wide slab, box 4, receives at y -2.
  return ArcSceneLevel({ArcBoxObject(0x5101, 0.5f, 0.5f, 0.5f, {255, 0, 0, 255}),
                        ArcBoxObject(0x5102, 0.5f, 0.5f, 0.5f, {0, 0, 255, 255}),
                        ArcBoxObject(0x5103, 0.5f, 0.5f, 0.5f, {0, 255, 0, 128}, true),
                        ArcBoxObject(0x5104, 0.25f, 0.25f, 0.25f, {255, 255, 255, 255}),
                        ArcBoxObject(0x5105, 4, 0.1f, 4, {160, 160, 160, 255})},
                       {
                           ArcSceneWorld(10),
                           ArcSceneCamera(ARC_SCENE_LEFT_CAMERA, {0, 0, -10}, 2, ARC_SCENE_LEFT_CLEAR),
                           ArcSceneCamera(ARC_SCENE_RIGHT_CAMERA, {1, 0, -10}, 3, ARC_SCENE_RIGHT_CLEAR),
                           ArcSceneLight(13),
                           ArcSceneDrawn(0, 20, {-1.5f, 0, 0}),
                           ArcSceneDrawn(1, 21, {1.5f, 0, 0}),
                           ArcSceneDrawn(2, 22, {0, -1.5f, -3}),
                           ArcSceneDrawn(3, 23, {0, 2, 0}, ARC_DRAW_VISIBLE | ARC_DRAW_CASTS),
                           ArcSceneDrawn(4, 24, {0, -2, 0}, ARC_DRAW_VISIBLE | ARC_DRAW_RECEIVES),
                       });
}
