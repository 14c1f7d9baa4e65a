// Sweep rows of the resource blobs the engine prepares by type: collision
// shapes, AABB trees, grid maps, splines, pixel maps and emitter
// definitions (with their file form). Each valid input is
// built at run time and flattened by the owner's own writer; an accepted
// blob is queried and copied out, as the program does with it next.
#include "SweepDriver.h"

#include "ClAabbTree.h"
#include "ClCollisionShape.h"
#include "ClGridMap.h"
#include "DrawObjectWriter.h"
#include "MpSegment.h"
#include "MpSpline.h"
#include "R0Anim.h"
#include "R0EmitterDefinition.h"
#include "R0PixelMap.h"
#include "RsBlob.h"

namespace {

// A 3 x 3 terrain of unit cells with a bump in the middle.
struct Terrain {
  // The 16 corners, stored row by row: the corner at column x and row z has index z * 4 + x.
  std::vector<MpVector3D> points;
  std::vector<ClAabbTreeInputTriangle> triangles;
  Terrain() {
    for (int z = 0; z < 4; ++z)
      for (int x = 0; x < 4; ++x) points.push_back({float(x), (x == 1 && z == 1) ? 0.5f : 0.0f, float(z)});
    for (int z = 0; z < 3; ++z)
      for (int x = 0; x < 3; ++x) {
        // The index of the cell's lowest corner; + 1 steps along x and + 4 along z. The middle
        // cell (x 1, z 1) has a = 5 and gives the triangles 5, 9, 6 and 6, 9, 10, which share the
        // edge 6 to 9.
        int32_t a = z * 4 + x;
        // Both triangles of a cell are wound alike, so that on flat cells the cross product of
        // their edges points up. Their numbers differ, the column here and the row below, so the
        // mesh mixes the values 0 to 2.
        triangles.push_back({{a, a + 4, a + 1}, uint16_t(x)});
        triangles.push_back({{a + 1, a + 4, a + 5}, uint16_t(z)});
      }
  }
};

// Zero-filled, so that a byte a writer might leave alone is 0 in each run instead of leftover
// memory.
SweepBytes Buffer(uint32_t size) { return SweepBytes(size, 0); }

void ShapeSeeds(std::vector<SweepBytes>* out) {
  Terrain terrain;
  // Gives two seeds: a shape with only a sphere and a box, then the same one with an octree over
  // the terrain as well.
  for (int withTree = 0; withTree < 2; ++withTree) {
    ClCollisionShape* shape = ClCollisionShapeCreate();
    if (withTree)
      ClCollisionShapeBuildTree(shape, terrain.points.data(), uint32_t(terrain.points.size()), terrain.triangles.data(),
                                uint32_t(terrain.triangles.size()), CL_TREE_OCTREE, 3, 4);
    MpVector3D centre = {1, 0, 1}, lo = {0, 0, 0}, hi = {1, 1, 1};
    ClCollisionShapeSetSphere(shape, &centre, 0.5f, 2);
    ClCollisionShapeSetBox(shape, &lo, &hi, 9, false);
    // The size is asked only after the last change to the shape, since the buffer must hold what
    // the writer lays out next.
    SweepBytes bytes = Buffer(ClCollisionShapeGetFlatSize(shape));
    ClCollisionShapeWrite(shape, bytes.data(), uint32_t(bytes.size()));
    ClCollisionShapeFree(shape);
    out->push_back(bytes);
  }
}

void TreeSeeds(std::vector<SweepBytes>* out) {
  Terrain terrain;
  for (int type : {CL_TREE_OCTREE, CL_TREE_QUADTREE}) {
    ClAabbTree* tree = ClAabbTreeBuild(terrain.points.data(), uint32_t(terrain.points.size()), terrain.triangles.data(),
                                       uint32_t(terrain.triangles.size()), 2, 4, nullptr, 0, type);
    // The same tree is flattened twice. The size call and the write must be given the same
    // sections value, or the buffer would not match what is written.
    for (uint32_t sections : {3u, 1u}) {
      SweepBytes bytes = Buffer(ClAabbTreeGetFlatSize(tree, sections));
      ClAabbTreeWrite(tree, bytes.data(), uint32_t(bytes.size()), sections);
      out->push_back(bytes);
    }
    ClAabbTreeFree(tree);
  }
}

void GridSeeds(std::vector<SweepBytes>* out) {
  Terrain terrain;
  std::vector<ClGridMapVertex> vertices;
  // Only the terrain's points go into the grid; its triangles are not handed over. The second
  // member of each vertex stays zeroed.
  for (const MpVector3D& p : terrain.points) vertices.push_back({p, {}});
  ClGridMap* map = ClGridMapBuildFromMesh(vertices.data(), int32_t(vertices.size()), nullptr, 0, nullptr);
  SweepBytes bytes = Buffer(ClGridMapGetFlatSize(map));
  ClGridMapWrite(map, bytes.data(), uint32_t(bytes.size()));
  ClGridMapFree(map);
  out->push_back(bytes);
}

void SplineSeeds(std::vector<SweepBytes>* out) {
  const MpVector3D positions[] = {{0, 0, 0}, {10, 0, 0}, {10, 5, 10}, {0, 2, 12}};
  // Each rotation has length 1, as a rotation quaternion must: for the second, 0.6 * 0.6 + 0.8 *
  // 0.8 = 1.
  const MpQuaternion rotations[] = {{0, 0, 0, 1}, {0, 0.6f, 0, 0.8f}, {0, 1, 0, 0}, {0, 0, 0, 1}};
  // The first pass makes a curve of positions alone, the second adds a rotation at each of the
  // four points.
  for (int rotated = 0; rotated < 2; ++rotated) {
    MpSpline* curve = MpSplineCreate(4, positions, rotated ? rotations : nullptr, nullptr, 0, 0);
    SweepBytes bytes = Buffer(MpSplineGetSerializedSize(curve));
    MpSplineSerialize(curve, bytes.data(), uint32_t(bytes.size()));
    MpSplineFree(curve);
    out->push_back(bytes);
  }
}

void PixelMapSeeds(std::vector<SweepBytes>* out) {
  for (uint32_t bits : {8u, 32u}) {
    R0PixelMap* map = R0PixelMapCreate(13, 5, bits);
    // The whole-number division makes runs of four equal pixels, the last run being a single one,
    // and each row shifts the pattern by a step. Pixel (5, 1) gives (1 + 1) % 3 * 0.5 = 1.0; the
    // values are 0, 0.5 and 1.
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 13; ++x) R0PixelMapSet(map, x, y, (x / 4 + y) % 3 * 0.5f);
    for (bool compress : {false, true}) {
      // The bound is only an upper limit, so the buffer is cut afterwards to the length the writer
      // returns. Otherwise the seed could end in bytes that belong to no blob.
      SweepBytes bytes = Buffer(R0PixelMapGetBlobBound(map, compress));
      bytes.resize(R0PixelMapWriteBlob(map, compress, bytes.data(), uint32_t(bytes.size())));
      out->push_back(bytes);
    }
    R0PixelMapDestroy(map);
  }
}

// Prepares through the engine's dispatch by type, as a loaded archive's
// blobs are; then the copy the program may make of it. A blob whose type
// byte names another type is another row's input: the program takes a blob
// for what its type byte says.
bool Prepare(uint8_t* data, uint32_t size, uint8_t type) {
  // The size is tested first, because the type byte and the header may be read only when the input
  // is long enough to hold them.
  if (size < sizeof(RsBlobHeader) || data[0] != type) return false;
  // Zero means success. The runners go on with the same data pointer afterwards, so nothing may
  // query the blob before this call.
  if (RsResourcePrepare(data, size) != 0) return false;
  // A null copy does not refuse the blob; a copy that was made is freed at once and the original
  // stays in use.
  if (void* copy = RsResourceClone(data)) RsResourceFree(copy);
  return true;
}

SweepResult RunShape(uint8_t* data, uint32_t size) {
  // A refusal is an ordinary outcome for a changed input. The row fails only when the blob was
  // prepared and its accessor then gives nothing.
  if (!Prepare(data, size, RS_BLOB_COLLISION_SHAPE)) return SweepRefused();
  ClCollisionShape* shape = ClCollisionShapeGetResourceShape(data);
  if (!shape) return SweepFailed("prepared, but no shape");
  // The ray runs down across the terrain. Halfway it is at (1.5, 0, 1.5), the centre of the middle
  // cell, where an unchanged seed has the edge shared by that cell's two triangles.
  MpVector3D start = {0.5f, 5, 0.5f}, end = {2.5f, -5, 2.5f}, point, normal;
  MpSegment segment;
  MpSegmentInit(&segment, &start, &end);
  uint32_t surface;
  int32_t triangle;
  // One of the two seeds has no tree, so a missing one is no failure. Whether the ray hits is not
  // looked at: the query only has to come to an end on the accepted bytes.
  if (ClAabbTree* tree = ClCollisionShapeGetAabbTree(shape)) ClAabbTreeRayTest(tree, &segment, &point, &normal, &triangle, &surface);
  // Only the shape is released here; the tree asked of it is not freed on its own.
  ClCollisionShapeFree(shape);
  return SweepAccepted();
}

SweepResult RunTree(uint8_t* data, uint32_t size) {
  if (!Prepare(data, size, RS_BLOB_AABB_TREE)) return SweepRefused();
  ClAabbTree* tree = ClAabbTreeGet(data);
  if (!tree) return SweepFailed("prepared, but no tree");
  MpVector3D start = {0.5f, 5, 0.5f}, end = {2.5f, -5, 2.5f}, point, normal, lo, hi;
  MpSegment segment;
  MpSegmentInit(&segment, &start, &end);
  uint32_t surface;
  int32_t triangle;
  ClAabbTreeRayTest(tree, &segment, &point, &normal, &triangle, &surface);
  // The bounds are asked as well as the ray, and as with the ray the result is not compared with
  // anything.
  ClAabbTreeGetBounds(tree, &lo, &hi);
  return SweepAccepted();
}

SweepResult RunGrid(uint8_t* data, uint32_t size) {
  if (!Prepare(data, size, RS_BLOB_GRID_MAP)) return SweepRefused();
  // The prepared data is read as the map itself, with no handle made, hence nothing to release at
  // the end.
  const ClGridMap* map = static_cast<const ClGridMap*>(RsResourceGetData(data));
  MpVector3D start = {0.5f, 5, 0.5f}, end = {2.5f, -5, 2.5f}, point, normal;
  MpSegment segment;
  MpSegmentInit(&segment, &start, &end);
  uint32_t surface;
  ClGridMapRayTest(map, &segment, &point, &normal, &surface);
  // The terrain has 16 points, so the numbers 16 to 19 lie past its corners and ask for heights
  // beyond them.
  for (int32_t corner = 0; corner < 20; ++corner) ClGridMapGetHeight(map, corner);
  return SweepAccepted();
}

SweepResult RunSpline(uint8_t* data, uint32_t size) {
  if (!Prepare(data, size, RS_BLOB_SPLINE)) return SweepRefused();
  MpSpline* curve = MpSplineFromResource(data);
  if (!curve) return SweepFailed("prepared, but no curve");
  MpVector3D at;
  // Both ends of the curve are asked, and a point just before the last, besides one inside it.
  for (float t : {0.0f, 0.3f, 0.99f, 1.0f}) MpSplineGetPositionAt(curve, t, &at);
  MpSplineGetPositionAtDistance(curve, 7.0f, &at);
  MpSplineFree(curve);
  return SweepAccepted();
}

SweepResult RunPixelMap(uint8_t* data, uint32_t size) {
  if (!Prepare(data, size, RS_BLOB_PIXEL_MAP)) return SweepRefused();
  R0PixelMap* map = R0PixelMapFromResource(data, true);
  if (!map) return SweepFailed("prepared, but no map");
  float value;
  uint32_t width = R0PixelMapGetWidth(map), height = R0PixelMapGetHeight(map);
  R0PixelMapGet(map, 0, 0, &value);
  // Without this test a width or height of 0 would wrap to 4294967295 when 1 is taken off. Pixel
  // (0, 0) above is asked even of an empty map.
  if (width && height) R0PixelMapGet(map, int(width - 1), int(height - 1), &value);
  R0PixelMapDestroy(map);
  return SweepAccepted();
}

// A controller with three timed keys, each with a script reference, and a
// default key; flattened alone and in a set with a second, keyless one.
R0Anim* SampleController(const char* name, int32_t keys) {
  static uint8_t script[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  R0Anim* anim = R0AnimCreate(R0ANIM_PLAIN);
  R0AnimSetName(anim, name);
  R0AnimSetRange(anim, 0, 100);
  R0AnimSetKeyCount(anim, keys);
  // The keys stand at 0, 30 and 60 and take 4, 8 and 12 bytes of the script. A fourth would ask
  // for 16 of its 12 bytes, so keys must not be above 3.
  for (int32_t i = 0; i < keys; ++i) R0AnimSetKey(anim, i, uint32_t(i * 30), uint32_t(i), script, 4 + 4 * uint32_t(i));
  R0AnimSetDefaultKey(anim, 9, script, 12);
  return anim;
}

void ControllerSeeds(std::vector<SweepBytes>* out) {
  R0Anim* anim = SampleController("walk", 3);
  // With no buffer the call only returns the size needed; the second call writes into a buffer of
  // that size.
  SweepBytes bytes = Buffer(R0AnimSerialize(anim, nullptr, 0));
  R0AnimSerialize(anim, bytes.data(), uint32_t(bytes.size()));
  R0AnimFree(anim);
  out->push_back(bytes);
}

void ControllerSetSeeds(std::vector<SweepBytes>* out) {
  R0AnimSet* set = R0AnimSetCreate(2);
  // The controllers are handed to the set's slots and not freed one by one; below only the set is
  // freed.
  set->anims[0] = SampleController("walk", 3);
  set->anims[1] = SampleController("idle", 0);
  SweepBytes bytes = Buffer(R0AnimSetSerialize(set, nullptr, 0));
  R0AnimSetSerialize(set, bytes.data(), uint32_t(bytes.size()));
  R0AnimSetFree(set);
  out->push_back(bytes);
}

// What a relocated controller is asked next: its keys along the frame axis.
void WalkKeys(const R0Anim* anim) {
  int32_t next = 0;
  // The position must grow on each turn, whatever next a changed blob yields: a next that is not
  // ahead is replaced by a step of 40, giving 0, 40, 80 and then the end. Otherwise the walk could
  // stand still for good.
  for (int32_t position = 0; position < 120; position = next > position ? next : position + 40)
    if (R0AnimKey* key = R0AnimGetKeyAtTime(anim, position, 40, &next)) (void)key->reference;
  R0AnimGetDefaultKey(anim);
}

SweepResult RunController(uint8_t* data, uint32_t size) {
  // Controllers have no type byte to test, so this row does without Prepare. The size must cover
  // the fixed part before the bytes are taken for a controller; relocation works in place and
  // returns 0 on success.
  if (size < sizeof(R0Anim) || R0AnimRelocate(reinterpret_cast<R0Anim*>(data), size) != 0) return SweepRefused();
  WalkKeys(reinterpret_cast<const R0Anim*>(data));
  return SweepAccepted();
}

SweepResult RunControllerSet(uint8_t* data, uint32_t size) {
  if (size < sizeof(R0AnimSet) || R0AnimSetRelocate(reinterpret_cast<R0AnimSet*>(data), size) != 0)
    return SweepRefused();
  const R0AnimSet* set = reinterpret_cast<const R0AnimSet*>(data);
  // Slots may be empty in an accepted set, so each is tested before its keys are walked.
  for (uint32_t i = 0; i < set->count; ++i)
    if (set->anims[i]) WalkKeys(set->anims[i]);
  R0AnimSetFind(set, "idle");
  return SweepAccepted();
}

// An emitter definition with its keys, as the file form holds it: the
// keys right after the 570 bytes.
SweepBytes EmitterDefinitionBytes(uint32_t flags, uint16_t keyCount) {
  R0EmitterDefinition definition = {};
  R0EmitterDefinitionPut<uint32_t>(&definition, R0_EMDEF_FLAGS, flags);
  R0EmitterDefinitionPut<float>(&definition, R0_EMDEF_RATE, 30.0f);
  R0EmitterDefinitionPut<int32_t>(&definition, R0_EMDEF_LIFE, 800);
  R0EmitterDefinitionPut<uint16_t>(&definition, R0_EMDEF_KEY_COUNT, keyCount);
  // The field holds an offset from the start of the definition, not a pointer: the keys begin
  // right where it ends. With no keys it is 0.
  R0EmitterDefinitionPut<uint32_t>(&definition, R0_EMDEF_KEYS, keyCount ? uint32_t(R0_EMDEF_SIZE) : 0u);
  R0EmitterDefinitionPut<int16_t>(&definition, R0_EMDEF_SLOT, -1);
  SweepBytes bytes(definition.bytes, definition.bytes + sizeof definition.bytes);
  for (uint16_t k = 0; k < keyCount; ++k) {
    const R0EmitterKey key = {float(k), 1.0f, -float(k), 2.0f};
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&key);
    bytes.insert(bytes.end(), b, b + sizeof key);
  }
  return bytes;
}

// A resource: the head, the definition and its keys, then a sprite's
// draw-object resource.
void EmitterSeeds(std::vector<SweepBytes>* out) {
  DwSprite sprite;
  sprite.texture = 1;
  sprite.textureKey = 0x5151;
  SweepBytes drawObject = DwWriteSprite(sprite);
  for (uint16_t keys : {uint16_t(2), uint16_t(0)}) {
    // The head is 8 bytes: the type in the first and the length in the last four; the three
    // between stay 0.
    SweepBytes blob(8, 0);
    blob[0] = RS_BLOB_EMITTER;
    SweepBytes definition = EmitterDefinitionBytes(keys ? R0_EMIT_BOX | R0_EMIT_KEYS : R0_EMIT_POINT, keys);
    blob.insert(blob.end(), definition.begin(), definition.end());
    blob.insert(blob.end(), drawObject.begin(), drawObject.end());
    // The length leaves out the head itself. It can be filled in only now, when the definition,
    // its keys and the draw object have been appended.
    const uint32_t length = uint32_t(blob.size() - 8);
    memcpy(&blob[4], &length, 4);
    out->push_back(blob);
  }
}

// What an emitter reads of its definition: the flags and every key.
float ReadKeys(const R0EmitterDefinition* definition) {
  float sum = float(R0EmitterDefinitionGetFlags(definition));
  const R0EmitterKey* keys = R0EmitterDefinitionGetKeys(definition);
  // A definition without keys may give a null pointer, which ends the loop before the count
  // matters. Reading x and w touches the first and last value of a key; the two seed keys add (0 +
  // 2) + (1 + 2) = 5 to the flags.
  for (uint16_t k = 0; keys && k < R0EmitterDefinitionGetKeyCount(definition); ++k) sum += keys[k].x + keys[k].w;
  return sum;
}

SweepResult RunEmitter(uint8_t* data, uint32_t size) {
  if (!Prepare(data, size, RS_BLOB_EMITTER)) return SweepRefused();
  const R0EmitterDefinition* definition = R0EmitterDefinitionFromResource(data);
  if (!definition) return SweepFailed("a prepared emitter resource gives no definition");
  // Volatile keeps the sum, and with it the reads of the keys, from being optimised away as
  // unused.
  volatile float sum = ReadKeys(definition);
  (void)sum;
  return SweepAccepted();
}

void EmitterFileSeeds(std::vector<SweepBytes>* out) {
  // The file form is the bare definition and its keys, without the 8-byte head and the draw object
  // of the resource form.
  out->push_back(EmitterDefinitionBytes(R0_EMIT_BOX | R0_EMIT_KEYS, 3));
  out->push_back(EmitterDefinitionBytes(R0_EMIT_POINT, 0));
}

// A file is loaded for a draw object the loader only stores.
SweepResult RunEmitterFile(uint8_t* data, uint32_t size) {
  // The loader takes a path, so the input must first be put into a scratch file.
  std::string path = SweepWriteScratch("sweep.emt", data, size);
  // Static, so that the pointer the definition keeps stays valid until its release.
  static uint8_t drawObjectStandIn[64];
  R0EmitterDefinition* definition = R0EmitterDefinitionLoad(path.c_str(), reinterpret_cast<R0GrObject*>(drawObjectStandIn));
  if (!definition) return SweepRefused();
  volatile float sum = ReadKeys(definition);
  (void)sum;
  // A loaded definition is released here, unlike the one RunEmitter reads out of its resource.
  R0EmitterDefinitionRelease(definition);
  return SweepAccepted();
}

}  // namespace

// A row ties a name to the maker of its seeds and the runner that takes them. The two must belong
// together, for a runner going through Prepare refuses blobs of another type. The values are given
// by position, so their order must follow the members of SweepFormat.
void SweepAddBlobFormats(std::vector<SweepFormat>* rows) {
  rows->push_back({"collision-shape", ShapeSeeds, RunShape, true, false, 0, false, true});
  rows->push_back({"aabb-tree", TreeSeeds, RunTree, true, false, 0, false, true});
  rows->push_back({"grid-map", GridSeeds, RunGrid, true, true, 0, false, true});
  rows->push_back({"spline", SplineSeeds, RunSpline, true, false, 0, false, true});
  rows->push_back({"anim-controller", ControllerSeeds, RunController, true, false, 0, false, true});
  rows->push_back({"anim-controller-set", ControllerSetSeeds, RunControllerSet, true, false, 0, false, true});
  rows->push_back({"pixel-map", PixelMapSeeds, RunPixelMap, true, true, 0, false, true});
  rows->push_back({"emitter", EmitterSeeds, RunEmitter, true, false, 0, false, true});
  rows->push_back({"emitter-file", EmitterFileSeeds, RunEmitterFile, false, false, 0, true, false});
}
