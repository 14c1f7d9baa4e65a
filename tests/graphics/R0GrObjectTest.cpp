// Draw objects on the real device: resources from the project's writer (and
// one head typed by hand) checked and refused whole, material slots shared
// by the objects of one model with private changes kept apart, levels of
// detail, the vertex walk and its texture coordinates, generated models,
// sprite picking, and two cubes of one model drawn in their own colours.
// (Named to run among the suites of the shared device, before the suite
// that starts and stops a device of its own.)
#include "DrawObjectWriter.h"
#include "GrDeviceFixture.h"
#include "PR_ModelCache.h"
#include "PR_Error.h"
#include "ProDescription.h"
#include "R0Anim.h"
#include "R0D3DVertex.h"
#include "R0GrLight.h"
#include "R0GrObjectGeometry.h"
#include "R0GrViewport.h"
#include "R0GrFrame.h"
#include "R0ShadowMap.h"
#include "R0Loc.h"
#include "RsBlob.h"
#include "R0Texture.h"
#include "SqImageFixtures.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace {

using Bytes = std::vector<uint8_t>;

enum : uint32_t { kRed = 0x5001, kGreen = 0x5002, kWood = 0x5003, kCrateWood = 0x5004, kWoodCrate = 0x5005 };

// A cube of 8 vertices and 12 faces: the front two faces use file
// material 1, the rest material 0. Each corner's normal points out along
// its diagonal (x 1024), so that lights reach the faces.
std::string Cube(const char* name, float h, bool twoSegments = false) {
  std::string text = std::string("model ") + name + "\nmaterial " + std::to_string(kRed) + "\nmaterial " +
                     std::to_string(kGreen) + "\nmaterial " + std::to_string(kWoodCrate) + "\nmaterial " +
                     std::to_string(kCrateWood) + "\nmaterial " + std::to_string(kWood) + "\nsegment body\n";
  const char* signs[8] = {"- - +", "+ - +", "+ + +", "- + +", "- - -", "+ - -", "+ + -", "- + -"};
  for (const char* s : signs) {
    char line[96];
    const int n = 591;  // 1024 / sqrt(3)
    snprintf(line, sizeof line, "vertex %g %g %g %d %d %d\n", s[0] == '-' ? -h : h, s[2] == '-' ? -h : h,
             s[4] == '-' ? -h : h, s[0] == '-' ? -n : n, s[2] == '-' ? -n : n, s[4] == '-' ? -n : n);
    text += line;
  }
  const char* faces = "0 1 2 1\n0 2 3 1\n1 5 6\n1 6 2\n5 4 7\n5 7 6\n4 0 3\n4 3 7\n4 5 1\n4 1 0\n3 2 6\n3 6 7\n";
  for (const char* f = faces; *f;) {
    const char* end = strchr(f, '\n');
    text += "face " + std::string(f, end + 1);
    f = end + 1;
  }
  text += "buffers\n";
  if (twoSegments) text += "segment tip\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nface 0 1 2\nbuffers\n";
  return text;
}

Bytes Pro(const std::string& description) {
  PwModel model;
  std::string error;
  EXPECT_TRUE(PwParseDescription(description, &model, &error)) << error;
  return PwWriteModel(model);
}

DwBlocks Materials() {
  DwBlocks blocks;
  blocks.materials = {{"RED", kRed, {255, 0, 0, 255}, 1},           {"GREEN", kGreen, {0, 255, 0, 255}, 1},
                      {"WOOD", kWood, {255, 255, 255, 255}, 1},     {"CRATE_WOOD", kCrateWood, {255, 255, 255, 255}, 1},
                      {"WOOD_CRATE", kWoodCrate, {255, 255, 255, 255}, 1}};
  return blocks;
}

Bytes CubeBlob(float h = 20, std::vector<float> levels = {}) {
  DwModel model;
  model.pro = Pro(Cube("cube", h));
  for (float t : levels) model.levels.push_back({t, Pro(Cube("level", h / 2))});
  model.blocks = Materials();
  return DwWriteModel(model);
}

MpMatrix43 At(float x, float y, float z) {
  MpMatrix43 m;
  MpMatrix43Identity(&m);
  m.translation = {x, y, z};
  return m;
}

void Quiet(int) {}

class R0GrObjectTest : public GrDeviceFixture {};

// The head typed from the layout: kinds at 1, blocks at 8 and 12; a sprite's
// texture, key and parameters at 28 to 43, the same whether from a resource
// or from a 16-byte file.
TEST_F(R0GrObjectTest, AHandTypedSpriteHeadAndASpriteFileGiveTheSameFields) {
  Bytes blob = {1, 64, 0, 0, 36, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0,
                7, 0, 0, 0,  0x44, 0x33, 0x22, 0x11,  5, 0, 0, 0,  6, 0, 0, 0};
  R0GrObject* fromBlob = R0GrObjectCreateFromResource(blob.data(), nullptr);
  ASSERT_NE(fromBlob, nullptr);
  EXPECT_EQ(blob[2], 1) << "prepared";
  const std::string path = SqTempFolder() + "\\sprite.bin";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(&blob[28]), 16);
  R0GrObject* fromFile = R0GrObjectCreateFromFiles(R0_LOC_NATIVEPATH_ID, path.c_str(), nullptr, 64, nullptr, nullptr, 0);
  ASSERT_NE(fromFile, nullptr);
  for (R0GrObject* o : {fromBlob, fromFile}) {
    EXPECT_EQ(o->spriteTexture, 7u);
    EXPECT_EQ(o->spriteTextureKey, 0x11223344u);
    EXPECT_EQ(o->spriteParams[0], 5u);
    EXPECT_EQ(o->spriteParams[1], 6u);
    EXPECT_EQ(R0GrObjectGetKind(o), R0GROBJ_NONE) << "a stub without frames draws nothing";
    R0GrObjectDestroy(o);
  }
  remove(path.c_str());
}

// Offsets that leave the blob, chains that run backwards and blocks that
// claim more than they hold are refused and leave the bytes as they were;
// every prefix is refused and no single-byte corruption crashes.
TEST_F(R0GrObjectTest, BadResourcesAreRefusedWholeAndCorruptionsDoNotCrash) {
  const Bytes good = CubeBlob(20, {100});
  const uint32_t level = 28 + uint32_t(Pro(Cube("cube", 20)).size());
  struct Case {
    const char* what;
    uint32_t at, value;
  } cases[] = {
      {"texture block past the end", 8, uint32_t(good.size())},
      {"material block inside the head", 12, 4},
      {"first level before the image", 24, 20},
      {"first level past the end", 24, 0x7FFFFFFF},
      {"level chain pointing back", level, 28},
      {"material block count past its rows", uint32_t(good.size()) - 5 * 1068 - 4, 6},
      {"size word disagreeing", 4, 12},
  };
  for (const Case& c : cases) {
    Bytes bad = good;
    memcpy(&bad[c.at], &c.value, 4);
    const Bytes before = bad;
    EXPECT_EQ(R0GrObjectBlobPrepare(bad.data(), uint32_t(bad.size())), RS_BLOB_BAD) << c.what;
    EXPECT_EQ(R0GrObjectCreateFromResource(bad.data(), nullptr), nullptr) << c.what;
    EXPECT_EQ(bad, before) << c.what;
  }
  for (size_t n = 0; n < good.size(); ++n) {
    Bytes prefix(good.begin(), good.begin() + n);
    ASSERT_LT(R0GrObjectBlobPrepare(prefix.data(), uint32_t(n)), 0) << n;
  }
  const PR_ErrorHandler handler = PR_GetErrorHandler();
  PR_SetErrorHandler(Quiet);
  for (size_t i = 0; i < good.size(); ++i) {
    Bytes bad = good;
    bad[i] ^= 0xA5;
    const Bytes before = bad;
    if (R0GrObjectBlobPrepare(bad.data(), uint32_t(bad.size())) < 0) {
      ASSERT_EQ(bad, before) << i;
      continue;
    }
    bad[2] = 0;
    R0GrObjectDestroy(R0GrObjectCreateFromResource(bad.data(), nullptr));
  }
  PR_SetErrorHandler(handler);
}

// A texture or material block that its own preparation refuses refuses the
// resource: nothing of it is marked and no object is made without the part.
TEST_F(R0GrObjectTest, ARefusedBlockRefusesTheResourceWhole) {
  Bytes unnamed = CubeBlob();
  uint32_t materials;
  memcpy(&materials, &unnamed[12], 4);
  memset(&unnamed[materials + 12 + 28 + offsetof(R0Material, name)], 'A', sizeof(R0Material::name));
  // The item's link points 2 bytes on, into itself: its record's size would
  // wrap, and the record read from there is empty (its key's low bytes 0).
  Bytes keyed = TextureRecordByHand();
  keyed[0] = keyed[1] = 0, keyed[3] = 0x12;
  DwModel model;
  model.pro = Pro(Cube("cube", 20));
  model.blocks = Materials();
  model.blocks.textureBlock = TextureBlockOf({keyed});
  model.blocks.textureBlock[12] = 14;
  const Bytes shortLink = DwWriteModel(model);
  const struct {
    const char* what;
    const Bytes& blob;
  } cases[] = {{"a material name without its end", unnamed}, {"a texture link inside its item", shortLink}};
  for (const auto& c : cases) {
    Bytes bad = c.blob;
    EXPECT_EQ(R0GrObjectBlobPrepare(bad.data(), uint32_t(bad.size())), RS_BLOB_BAD) << c.what;
    EXPECT_EQ(R0GrObjectCreateFromResource(bad.data(), nullptr), nullptr) << c.what;
    EXPECT_EQ(bad, c.blob) << c.what;
  }
  EXPECT_EQ(R0TextureFindByKey(0x12000000), 0u);
}

// One model and one slot list for every object of a blob; own changes stay
// private, slot-wide ones reach all; applied marks once a frame.
TEST_F(R0GrObjectTest, ObjectsOfOneBlobShareModelAndSlotsButKeepTheirOwnChanges) {
  Bytes blob = CubeBlob();
  R0GrObject* a = R0GrObjectCreateFromResource(blob.data(), nullptr);
  R0GrObject* b = R0GrObjectCreateFromResource(blob.data(), nullptr);
  ASSERT_TRUE(a && b && a->model);
  EXPECT_EQ(a->model, b->model);
  char name[32];
  snprintf(name, sizeof name, "E%lX_00.PRM", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(blob.data())));
  EXPECT_STREQ(a->model->name, name);
  EXPECT_EQ(a->sharedList, b->sharedList);
  ASSERT_EQ(R0GrObjectGetMaterialCount(a), 5u);
  EXPECT_EQ(R0GrObjectGetKind(a), R0GROBJ_MODEL);

  EXPECT_EQ(R0GrObjectSetOwnBlendType(a, 1, 0), 0);
  EXPECT_EQ(a->privateList, nullptr) << "type 0 without a private list makes none";
  R0GrObjectSetOwnBlendType(a, 1, 7);
  EXPECT_NE(a->flags & R0GROBJ_PRIVATE_LIST, 0u);
  EXPECT_EQ(R0GrObjectGetBlendType(a, 1), 7u);
  EXPECT_EQ(R0GrObjectGetBlendType(b, 1), 1u);
  R0GrObjectSetSlotBlendType(a, 0, 6);
  EXPECT_EQ(R0GrObjectGetBlendType(a, 0), 6u);
  EXPECT_EQ(R0GrObjectGetBlendType(b, 0), 6u);
  EXPECT_EQ(R0MaterialHandleGetMaterial(R0GrObjectGetMaterial(b, 0))->typeWord, 6u);
  R0GrObjectSetBlendType(b, 8);
  EXPECT_NE(b->flags & R0GROBJ_TWO_PASS, 0u);
  R0GrObjectSetBlendType(b, 1);
  EXPECT_EQ(b->flags & R0GROBJ_TWO_PASS, 0u);

  R0MaterialResetAppliedFlags();
  EXPECT_EQ(R0GrObjectTestAndSetApplied(a, 2), 0);
  EXPECT_EQ(R0GrObjectTestAndSetApplied(a, 2), 1);
  EXPECT_EQ(R0GrObjectTestAndSetApplied(b, 2), 1) << "through the other object";
  R0MaterialResetAppliedFlags();
  EXPECT_EQ(R0GrObjectTestAndSetApplied(b, 2), 0);

  struct Find {
    const char* name;
    int result;
    const char* found;
  } finds[] = {{"wood", 0, "CRATE_WOOD"},   // not WOOD_CRATE, the slot before it
               {"Crate_Wood", 0, "CRATE_WOOD"}, {"crate", 0, "WOOD_CRATE"}, {"STONE", 1, nullptr}};
  for (const Find& f : finds) {
    uint16_t slot = 99;
    ASSERT_EQ(R0GrObjectFindMaterial(a, f.name, &slot), f.result) << f.name;
    if (f.found) {
      EXPECT_STREQ(R0MaterialHandleGetMaterial(R0GrObjectGetMaterial(a, slot))->name, f.found) << f.name;
    }
  }
  EXPECT_EQ(R0GrObjectFindMaterial(a, nullptr, nullptr), -1);

  R0GrObjectDestroy(a);
  const int slot = PR_GetModelCacheIndex(b->model);
  EXPECT_NE(R0GrObjectGetSharedList(slot), nullptr) << "b still holds the model";
  R0GrObjectDestroy(b);
  EXPECT_EQ(R0GrObjectGetSharedList(slot), nullptr) << "gone with the last reference";
}

// The first level whose threshold the squared distance is below, the last
// beyond all; the entity draws the chosen level's model.
TEST_F(R0GrObjectTest, LevelsOfDetailFollowTheCameraDistance) {
  Bytes blob = CubeBlob(20, {100, 400});
  R0GrObject* o = R0GrObjectCreateFromResource(blob.data(), nullptr);
  ASSERT_TRUE(o && o->levelCount == 2 && o->levelModels[0] && o->levelModels[1]);
  R0GrViewport* viewport = DefaultViewport();
  UtVector3D camera = {0, 0, 0};
  R0GrViewportSetPosition(viewport, &camera);
  struct Case {
    float z;
    int level;
  } cases[] = {{5, 0}, {15, 1}, {25, 2}, {1000, 2}};
  for (const Case& c : cases) {
    const MpMatrix43 m = At(0, 0, c.z);
    const int level = R0GrObjectChooseLOD(o, viewport, &m);
    EXPECT_EQ(level, c.level) << c.z;
    R0GrObjectSetLOD(o, level);
    EXPECT_EQ(o->entity->model, level == 0 ? o->model : o->levelModels[level - 1]) << c.z;
  }
  R0GrObjectSetLOD(o, 9);
  EXPECT_EQ(o->entity->model, o->levelModels[1]) << "past the count: the last level";
  const MpMatrix43 m = At(0, 0, 5);
  EXPECT_EQ(R0GrObjectChooseLOD(o, nullptr, &m), 0);
  // Casters draw their last level, however near; the scene afterwards
  // chooses by distance again.
  ASSERT_EQ(R0GrSetViewport(viewport), 0);
  R0GrBeginRender();
  R0ShadowMapBeginCasters();  // without a shadow map only the pass changes
  R0GrObjectDraw(o, &m, nullptr);
  R0ShadowMapEndCasters();
  EXPECT_EQ(o->entity->model, o->levelModels[1]) << "the caster pass takes the last level";
  R0GrObjectDraw(o, &m, nullptr);
  R0GrEndScene();
  EXPECT_EQ(o->entity->model, o->model) << "near again outside the caster pass";
  R0GrObjectDestroy(o);

  // The level count is held to the chain: a head asking for more levels than
  // its chain holds gets those the chain has; one asking for none gets none.
  struct Held {
    uint32_t asked;
    int levels;
  } held[] = {{5, 1}, {0, 0}};
  for (const Held& h : held) {
    Bytes b = CubeBlob(20, {100});
    memcpy(b.data() + offsetof(R0GrObjectModelHead, levelCount), &h.asked, 4);
    R0GrObject* x = R0GrObjectCreateFromResource(b.data(), nullptr);
    ASSERT_NE(x, nullptr) << h.asked;
    EXPECT_EQ(x->levelCount, h.levels) << h.asked;
    R0GrObjectDestroy(x);
  }
}

// A model carries its animation set too: each object of the blob takes a
// copy of its own, bound to it (rate 0 becomes 0.01), and the prepared blob
// keeps its bytes whatever the objects do with their controllers.
TEST_F(R0GrObjectTest, EachModelObjectTakesItsOwnCopyOfTheAnimationSet) {
  R0AnimSet* set = R0AnimSetCreate(2);
  ASSERT_NE(set, nullptr);
  set->anims[1]->rate = 2;
  for (uint32_t i = 0; i < 2; ++i) R0AnimSetRange(set->anims[i], 2, 9);
  DwModel model;
  model.pro = Pro(Cube("cube", 20));
  model.blocks = Materials();
  model.animationSet.resize(R0AnimSetSerialize(set, nullptr, 0));
  R0AnimSetSerialize(set, model.animationSet.data(), uint32_t(model.animationSet.size()));
  R0AnimSetFree(set);
  Bytes blob = DwWriteModel(model);

  R0GrObject* a = R0GrObjectCreateFromResource(blob.data(), nullptr);
  ASSERT_NE(a, nullptr);
  const Bytes prepared = blob;
  R0GrObject* b = R0GrObjectCreateFromResource(blob.data(), nullptr);
  ASSERT_NE(b, nullptr);
  ASSERT_TRUE(a->animationSet && b->animationSet);
  EXPECT_EQ(a->animationCount, 2u);
  R0AnimSet* setA = static_cast<R0AnimSet*>(a->animationSet);
  R0AnimSet* setB = static_cast<R0AnimSet*>(b->animationSet);
  ASSERT_NE(setA, setB);
  for (uint32_t i = 0; i < 2; ++i) {
    EXPECT_EQ(setA->anims[i]->owner, a) << i;
    EXPECT_EQ(setB->anims[i]->owner, b) << i;
    EXPECT_EQ(setA->anims[i]->index, i);
  }
  EXPECT_EQ(setA->anims[0]->rate, 0.01f);
  EXPECT_EQ(setA->anims[1]->rate, 2.0f);
  setA->anims[1]->position = 7;
  EXPECT_EQ(setB->anims[1]->position, -1) << "the other object's controller";
  EXPECT_EQ(blob, prepared) << "the blob's set is copied, never used in place";
  R0GrObjectDestroy(a);
  R0GrObjectDestroy(b);
}

// A blob's texture block loads with the object at start count 1, so its
// rows go with the object rather than staying as permanent rows; textures
// made afterwards are permanent again.
TEST_F(R0GrObjectTest, ATextureBlockLoadsWithTheObjectAndGoesWithIt) {
  DwModel model;
  model.pro = Pro(Cube("cube", 20));
  model.blocks = Materials();
  model.blocks.textureBlock = TextureBlockOf({TextureRecordByHand()});
  Bytes blob = DwWriteModel(model);
  ASSERT_EQ(R0TextureFindByKey(0x1234), 0u);
  R0GrObject* o = R0GrObjectCreateFromResource(blob.data(), nullptr);
  ASSERT_NE(o, nullptr);
  const R0TextureHandle texture = R0TextureFindByKey(0x1234);
  ASSERT_NE(texture, 0u) << "the block's record loaded";
  auto references = [](R0TextureHandle t) {
    const int n = R0TextureAddRef(t) - 1;
    R0TextureRelease(t);
    return n;
  };
  EXPECT_EQ(references(texture), 1);
  Bytes record = TextureRecordByHand();
  record[0] = 0x36;  // a key of its own: the row stays for the process
  const R0TextureHandle later = R0TextureLoadRecord(record.data(), uint32_t(record.size()));
  ASSERT_NE(later, 0u);
  EXPECT_EQ(references(later), R0_TEXTURE_START_PERMANENT) << "a record loaded afterwards";
  R0GrObjectDestroy(o);
  EXPECT_EQ(R0TextureFindByKey(0x1234), 0u) << "released with the object";
}

// Loose files: the model by its path, levels at their distances squared,
// the entity named by the name as passed.
TEST_F(R0GrObjectTest, AModelFromFilesTakesItsLevelsAtSquaredDistances) {
  const std::string folder = SqTempFolder(), main = folder + "\\cube.pro", level = folder + "\\cube1.pro";
  ASSERT_TRUE(PwSaveFile(main, Pro(Cube("cube", 4))));
  ASSERT_TRUE(PwSaveFile(level, Pro(Cube("cube1", 2))));
  const char* levels[] = {level.c_str(), "missing.pro"};
  const float distances[] = {10, 30};
  R0GrObject* o = R0GrObjectCreateFromFiles(R0_LOC_NATIVEPATH_ID, main.c_str(), nullptr, 32, levels, distances, 2);
  ASSERT_TRUE(o && o->model && o->entity);
  EXPECT_EQ(R0GrObjectGetKind(o), R0GROBJ_MODEL);
  ASSERT_EQ(o->levelCount, 2);
  EXPECT_EQ(o->levelThresholds[0], 100.0f);
  EXPECT_EQ(o->levelThresholds[1], 900.0f);
  EXPECT_NE(o->levelModels[0], nullptr);
  EXPECT_EQ(o->levelModels[1], nullptr) << "a level that does not load";
  EXPECT_EQ(R0GrObjectGetMaterialCount(o), 5u);
  R0GrObjectDestroy(o);
  EXPECT_EQ(R0GrObjectCreateFromFiles(R0_LOC_NATIVEPATH_ID, "no-such.pro", nullptr, 32, nullptr, nullptr, 0), nullptr);
  remove(main.c_str());
  remove(level.c_str());
}

// A level's stop takes its models and slot lists from both caches: a blob
// made again at the same address meets a fresh model.
TEST_F(R0GrObjectTest, ALevelStopForgetsItsModelsAndSlotLists) {
  Bytes blob = CubeBlob();
  R0MemorySetHeapID(R0_HEAP_LEVEL1);
  R0GrObject* o = R0GrObjectCreateFromResource(blob.data(), nullptr);
  ASSERT_TRUE(o && o->model);
  const int slot = PR_GetModelCacheIndex(o->model);
  ASSERT_NE(R0GrObjectGetSharedList(slot), nullptr);
  R0GrObjectSystemShutDown();
  EXPECT_EQ(R0GrObjectGetSharedList(slot), nullptr);
  EXPECT_EQ(PR_GetModelCache()->slots[slot].model, nullptr);
  // The object's model went with the level; its own record goes by hand.
  PR_FreeEntity(o->entity);
  R0MemoryFree(o);
  R0GrObject* fresh = R0GrObjectCreateFromResource(blob.data(), nullptr);
  ASSERT_TRUE(fresh && fresh->model && fresh->sharedList);
  EXPECT_EQ(fresh->sharedList->count, 5u);
  EXPECT_EQ(R0GrObjectGetMaterial(fresh, 0)->row, R0MaterialFindByKey(kRed));
  R0GrObjectDestroy(fresh);
  R0MemorySetHeapID(R0_HEAP_GLOBAL);
}

// The walk's running index crosses segments; colours read / 256 and write
// x 255; the scroll brings coordinates back toward the origin.
TEST_F(R0GrObjectTest, TheVertexWalkRunsOneIndexAcrossSegmentsAndScrollsBackTowardTheOrigin) {
  DwModel model;
  model.pro = Pro(Cube("two", 10, true));
  model.blocks = Materials();
  Bytes blob = DwWriteModel(model);
  R0GrObject* o = R0GrObjectCreateFromResource(blob.data(), nullptr);
  ASSERT_TRUE(o && o->model && o->model->segmentCount == 2);
  const int first = R0GrObjectGetUVCount(o, 0, -1), second = R0GrObjectGetUVCount(o, 1, -1);
  ASSERT_EQ(first, 36);
  ASSERT_EQ(second, 3);
  ASSERT_EQ(R0GrObjectGetVertexCount(o, -1, -1), first + second);
  EXPECT_EQ(R0GrObjectGetVertexCount(o, 0, 1), 6) << "slot 1 (green): the two front faces";
  std::vector<float> pairs(2 * (first + second));
  for (size_t i = 0; i < pairs.size(); ++i) pairs[i] = float(i);
  R0GrObjectSetUVs(o, pairs.data(), -1, -1, -1);
  std::vector<float> one(2 * second);
  R0GrObjectGetUVs(o, one.data(), 1, -1, -1);
  EXPECT_EQ(one[0], float(2 * first)) << "the second segment follows the first";
  EXPECT_EQ(one.back(), pairs.back());

  std::vector<R0GrVertexData> records(first + second);
  for (R0GrVertexData& r : records) r = {{0, 0, 0}, {0, 0, 1}, {1, 1, 1, 1}};
  R0GrObjectSetVertexFields(o, records.data(), R0_VERTEX_COLOR, 1, -1, -1);
  R0GrObjectGetVertices(o, records.data(), R0_VERTEX_COLOR | R0_VERTEX_POSITION, 1, -1, -1);
  EXPECT_EQ(records[0].color[0], 0.99609375f);
  EXPECT_EQ(records[1].position[0], 1.0f);
  R0GrObjectSetVertexFields(o, records.data(), R0_VERTEX_COLOR, 1, -1, -1);
  R0GrObjectGetVertices(o, records.data(), R0_VERTEX_COLOR, 1, -1, -1);
  EXPECT_EQ(records[0].color[3], 254.0f / 256.0f) << "255 comes back 254";

  std::vector<float> small(2 * (first + second), 0.0f);
  small[0] = -512.5f;
  R0GrObjectSetUVs(o, small.data(), -1, -1, -1);
  R0GrObjectScrollUV(o, -0.5f, 0, -1, -1);
  float range[4];
  R0GrObjectGetScrollRange(range);
  EXPECT_EQ(range[0], -513.0f);
  EXPECT_EQ(R0GrObjectGetMaterial(o, 0)->scroll[0], 512.0f);
  EXPECT_EQ(R0GrObjectGetMaterial(o, 0)->scroll[1], 0.0f);
  R0GrObjectScrollUV(o, 0.25f, 0, -1, -1);
  R0GrObjectGetUVs(o, small.data(), -1, -1, -1);
  EXPECT_EQ(small[0], -513.0f + 512.25f);
  EXPECT_EQ(R0GrObjectGetMaterial(o, 0)->scroll[0], 0.0f) << "within range again";
  R0GrObjectDestroy(o);
}

struct Seen {
  int calls = 0;
  int answer = 0;
};

int MoveX(int, R0GrVertexRecord* record, void* user) {
  Seen* seen = static_cast<Seen*>(user);
  seen->calls++;
  record->position.x += 100;
  record->position.y += 100;  // not asked to be stored
  return seen->answer;
}

// The callback walk over own records stores only the flagged fields (the
// others keep the vertex, as the record was filled from it); 0 stops it.
TEST_F(R0GrObjectTest, TheCallbackWalkStoresFlaggedFieldsAndStopsAtZero) {
  const MpVector3D min = {-2, -1, -3}, max = {2, 1, 3};
  R0GrObject* box = R0GrObjectCreateCube(&min, &max);
  ASSERT_NE(box, nullptr);
  PR_Vertex before = box->model->segments[0].vertices[0];
  Seen stop;
  EXPECT_EQ(R0GrObjectForEachVertex(box, MoveX, 0, &stop, -1), 0);
  EXPECT_EQ(stop.calls, 1);
  EXPECT_EQ(box->model->segments[0].vertices[0].x, before.x);
  Seen x{0, 0x1 | 0x8};
  EXPECT_EQ(R0GrObjectForEachVertex(box, MoveX, 0, &x, -1), 8);
  const PR_Vertex& after = box->model->segments[0].vertices[0];
  EXPECT_EQ(after.x, before.x + 100);
  EXPECT_EQ(after.y, before.y);
  EXPECT_EQ(after.normal[0], before.normal[0]) << "the normal stored back as it was";
  std::vector<R0GrVertexData> buffered(R0GrObjectGetVertexCount(box, -1, -1));
  R0GrObjectGetVertices(box, buffered.data(), R0_VERTEX_POSITION, -1, -1, -1);
  bool uploaded = false;
  for (const R0GrVertexData& v : buffered) uploaded = uploaded || v.position[0] == before.x + 100;
  EXPECT_TRUE(uploaded) << "the hardware buffers follow the own records";
  R0GrObjectDestroy(box);
}

// The model-level walk over hardware buffers: every vertex once, indices in
// walk order from 0, the positions the buffers hold; count modes only count.
TEST_F(R0GrObjectTest, TheModelsBufferWalkVisitsEachVertexOnceInOrder) {
  const MpVector3D min = {-2, -1, -3}, max = {2, 1, 3};
  R0GrObject* box = R0GrObjectCreateCube(&min, &max);
  ASSERT_NE(box, nullptr);
  const int count = R0GrObjectGetVertexCount(box, -1, -1);
  ASSERT_GT(count, 0);
  EXPECT_EQ(R0D3DForEachVertex(box->model, -1, R0D3DVertexCountMode(1), nullptr), count);
  EXPECT_EQ(R0D3DForEachVertex(box->model, 5, R0D3DVertexCountMode(1), nullptr), 0) << "no segment 5";
  std::vector<std::pair<int, float>> seen;
  auto note = [](R0D3DVertexView* view, int index, void* data, int fromHardware) {
    EXPECT_EQ(fromHardware, 1);
    static_cast<std::vector<std::pair<int, float>>*>(data)->push_back({index, view->position[0]});
    return 0;
  };
  EXPECT_EQ(R0D3DForEachVertex(box->model, -1, note, &seen), count);
  std::vector<R0GrVertexData> buffered(count);
  R0GrObjectGetVertices(box, buffered.data(), R0_VERTEX_POSITION, -1, -1, -1);
  ASSERT_EQ(int(seen.size()), count);
  for (int i = 0; i < count; ++i) {
    EXPECT_EQ(seen[i].first, i);
    EXPECT_EQ(seen[i].second, buffered[i].position[0]) << i;
  }
  R0GrObjectDestroy(box);
}

// Generated models: counts, unit normals, the bone sphere of a 4 x 2 x 6
// box and the bounding sphere at a stretched scale.
TEST_F(R0GrObjectTest, GeneratedBoxesAndSpheresHaveTheirCountsNormalsAndSpheres) {
  const MpVector3D min = {-2, -1, -3}, max = {2, 1, 3}, centre = {0, 0, 0};
  R0GrObject* box = R0GrObjectCreateCube(&min, &max);
  R0GrObject* ball = R0GrObjectCreateSphere(&centre, 5, 0);
  ASSERT_TRUE(box && ball);
  int first = -1, second = -1;
  EXPECT_EQ(sscanf(box->entity->name, "e%d", &first), 1);
  EXPECT_EQ(sscanf(ball->entity->name, "e%d", &second), 1);
  EXPECT_EQ(second, first + 1) << "one running number for boxes and spheres";
  struct Count {
    R0GrObject* o;
    int vertices, faces;
  } counts[] = {{box, 8, 12}, {ball, 130, 256}};
  for (const Count& c : counts) {
    EXPECT_EQ(R0GrObjectGetMeshVertexCount(c.o, -1, -1), c.vertices);
    EXPECT_EQ(R0GrObjectGetFaceCount(c.o, -1), c.faces);
    std::vector<R0GrVertexData> v(c.vertices);
    R0GrObjectGetMeshPositions(c.o, v.data(), -1, -1);
    const int16_t* n = c.o->model->segments[0].vertices[c.vertices - 1].normal;
    EXPECT_NEAR(std::sqrt(float(n[0] * n[0] + n[1] * n[1] + n[2] * n[2])), 1024.0f, 4.0f);
  }
  std::vector<R0GrTriangle> triangles(12);
  R0GrObjectGetTriangles(box, triangles.data(), -1);
  EXPECT_EQ(triangles[2].vertices[0], 1);
  EXPECT_EQ(triangles[2].vertices[2], 6);

  MpVector3D at;
  float radius, half;
  R0GrObjectGetBoneSphere(box, 3, &at, &radius, &half);
  EXPECT_EQ(radius, 3.0f);
  EXPECT_EQ(half, 1.0f);

  EXPECT_FLOAT_EQ(box->sphereRadius, std::sqrt(56.0f) / 2) << "made at creation: half the box's diagonal";
  box->sphereCentre = {1, 1, 1}, box->sphereRadius = 2;
  const MpMatrix43 m = At(10, 0, 0);
  const MpVector3D stretch = {1, 2, 1};
  R0GrObjectGetBoundingSphere(box, &m, &stretch, &at, &radius);
  EXPECT_EQ(at.x, 11.0f);
  EXPECT_EQ(at.y, 2.0f);
  EXPECT_EQ(radius, 4.0f);
  R0GrObjectDestroy(box);
  R0GrObjectDestroy(ball);
}

// Strips give their first triangle and each later triple of three different
// indices; lists give count / 3.
TEST_F(R0GrObjectTest, GatheredStripsSkipDegenerateTriples) {
  struct Case {
    std::vector<uint16_t> indices;
    bool strip;
    int triangles;
  } cases[] = {{{0, 1, 2, 2, 3}, true, 1}, {{0, 1, 2, 3}, true, 2}, {{0, 1, 2, 2, 3, 4}, false, 2}};
  for (Case& c : cases) {
    PR_BufferBatch batch = {};
    batch.vertexCount = 5;
    batch.indexCount = int32_t(c.indices.size());
    batch.indices = c.indices.data();
    batch.flags = c.strip ? uint32_t(PR_BATCH_STRIP) : 0u;
    PR_BufferGroup group = {3, &batch, nullptr};
    PR_SegmentBuffer buffer = {};
    buffer.groupCount = 1, buffer.groups = &group;
    R0GrTriangle out[4] = {};
    int32_t base = 10;
    EXPECT_EQ(R0D3DGatherTriangles(&buffer, out, &base), c.triangles);
    EXPECT_EQ(out[0].vertices[0], 10);
    EXPECT_EQ(out[0].material, 3);
    if (c.strip && c.triangles == 2) {
      EXPECT_EQ(out[1].vertices[0], 12) << "the second triangle turns round";
    }
  }
}

// A 32-pixel frame hit at 31 and missed at 32, in both axes; texture
// coordinates wrapped into the unit range.
TEST_F(R0GrObjectTest, SpritesArePickedInsideTheirFrameAndCoordinatesWrap) {
  Bytes blob = DwWriteSprite({});
  R0GrObject* sprite = R0GrObjectCreateFromResource(blob.data(), nullptr);
  R0String name;
  const R0TextureHandle texture = R0TextureCreate(R0StringViewCString(&name, "frame32"), 32, 32, 0, 0);
  ASSERT_TRUE(sprite && texture);
  R0GrSpriteFrame frame = {texture, 0, 4, 6, {0, 0, 0}};
  EXPECT_EQ(R0GrObjectAddFrame(sprite, &frame), 1u);
  EXPECT_EQ(R0GrObjectGetKind(sprite), R0GROBJ_SPRITE);
  const MpMatrix43 m = At(104, 206, 0);
  struct Case {
    int x, y, hit;
  } cases[] = {{100, 200, -1}, {131, 200, -1}, {132, 200, 0}, {100, 231, -1}, {100, 232, 0}, {99, 200, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(R0GrObjectTestRay(sprite, nullptr, c.x, c.y, &m, nullptr, nullptr, 0), c.hit) << c.x << "," << c.y;
  int l, t, r, b;
  EXPECT_EQ(R0GrObjectGetScreenRect(sprite, &m, nullptr, &l, &t, &r, &b), 0);
  EXPECT_EQ(l, 100);
  EXPECT_EQ(t, 200);
  EXPECT_EQ(r, 132);
  EXPECT_EQ(b, 232);
  sprite->frames[0].texture = 0;
  R0GrObjectDestroy(sprite);
  R0TextureRelease(texture);

  const float wraps[][2] = {{2.5f, 0.5f}, {-0.25f, 0.75f}, {-1.0f, 1.0f}, {0.0f, 0.0f}};
  for (const auto& w : wraps) EXPECT_EQ(R0GrObjectWrapUV(w[0]), w[1]) << w[0];
}

// Two cubes of one model, each with its own colour in the same slot, drawn
// in one frame: each reads back in its own colour and the shared material
// keeps its own. The cubes' blend type is lit: their colour is the diffuse
// colour, so a light shines on them and the scene's ambient is black (a
// lit material's ambient is white and would wash every colour out). The
// eye stands well beyond the camera's near plane (10).
TEST_F(R0GrObjectTest, TwoCubesOfOneModelDrawInTheirOwnColours) {
  Bytes blob = CubeBlob(1);
  R0GrObject* left = R0GrObjectCreateFromResource(blob.data(), nullptr);
  R0GrObject* right = R0GrObjectCreateFromResource(blob.data(), nullptr);
  ASSERT_TRUE(left && right && left->entity && right->entity);
  const float blue[4] = {0, 0, 1, 1}, yellow[4] = {1, 1, 0, 1};
  for (int slot : {0, 1}) {
    R0MaterialHandleSetColor(R0GrObjectGetOwnMaterial(left, slot), blue);
    R0MaterialHandleSetColor(R0GrObjectGetOwnMaterial(right, slot), yellow);
  }
  R0Material* shared = R0MaterialHandleGetMaterial(R0GrObjectGetMaterial(left, 0));
  const float red = shared->color[0];

  R0GrViewport* viewport = DefaultViewport();
  const R0GrMatrix43 eye = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -30}}, before = *R0GrViewportGetCameraMatrix(viewport);
  R0GrViewportSetCameraMatrix(viewport, &eye);
  const float black[4] = {0, 0, 0, 1};
  R0GrViewportSetAmbient(viewport, black);
  ASSERT_EQ(R0GrSetViewport(viewport), 0);
  const int light = R0GrLightCreate();
  ASSERT_NE(light, 0);
  const UtVector3D ahead = {0, 0, 1};
  R0GrLightSetDirection(light, &ahead);
  R0GrLightEnable(light, 1);
  R0GrBeginRender();
  R0GrClear(3, black);
  const MpMatrix43 l = At(-2.5f, 0, 0), r = At(2.5f, 0, 0);
  EXPECT_EQ(R0GrObjectDraw(left, &l, nullptr), 0);
  EXPECT_EQ(R0GrObjectDraw(right, &r, nullptr), 0);
  R0GrEndScene();
  EXPECT_TRUE(SaveFrame("draw-object-cubes.png"));
  // Lit colours are shaded: a pixel counts as blue or yellow by its
  // channels, not by an exact value.
  int seen[2][2] = {};  // [half][blue, yellow]
  for (int x = 0; x < 640; ++x) {
    const uint32_t p = Pixel(x, 240), r8 = p >> 16, g8 = (p >> 8) & 0xFF, b8 = p & 0xFF;
    seen[x >= 320][0] += b8 > 64 && r8 < 16 && g8 < 16;
    seen[x >= 320][1] += r8 > 64 && r8 == g8 && b8 < 16;
  }
  EXPECT_GT(seen[0][0], 0) << "blue on the left";
  EXPECT_EQ(seen[0][1], 0);
  EXPECT_GT(seen[1][1], 0) << "yellow on the right";
  EXPECT_EQ(seen[1][0], 0);
  R0GrLightDestroy(light);
  PR_SetRenderState(D3DRS_LIGHTING, FALSE);
  R0GrViewportSetCameraMatrix(viewport, &before);
  EXPECT_EQ(shared->color[0], red) << "the shared value is back after drawing";
  R0GrObjectDestroy(left);
  R0GrObjectDestroy(right);
}

}  // namespace
