// Making and destroying draw objects: the checks and preparation of
// draw-object resources, creation from them and from loose files, and the
// shared material-list caches that objects of one model have in common.
#include "R0GrObject.h"

#include "GrAnimStandIn.h"

#include "ClCollisionShape.h"
#include "GrResourceBlobs.h"
#include "PR_ModelCache.h"
#include "PR_ReadPRO.h"
#include "R0CHR_CharacterType.h"
#include "R0File.h"
#include "R0GrObjectGeometry.h"
#include "R0GrObjectInternal.h"
#include "R0Loc.h"
#include "R0Memory.h"
#include "R0String.h"
#include "R0TUVAnim.h"
#include "RsBlob.h"

#include <cstdio>
#include <cstring>

// ---------------------------------------------------------------------------
// Shared material lists, one cache indexed by model-cache slot and one by
// character-type index.

struct ListCache {
  R0GrMaterialList** lists;
  int count;
};
static ListCache s_models, s_characters;

static void FreeList(R0GrMaterialList* list) {
  if (!list) return;
  R0MemoryFreeToHeap(list->handles, list->heap);
  R0MemoryFreeToHeap(list, list->heap);
}

static bool MakeCache(ListCache* cache, int count) {
  cache->lists = static_cast<R0GrMaterialList**>(R0MemoryAllocZeroedFromHeap(count * sizeof(void*), R0_HEAP_GLOBAL));
  cache->count = cache->lists ? count : 0;
  return cache->lists != nullptr;
}

// Frees the lists made in the caller's heap, or every list and the cache
// itself from the global heap.
static void FreeCache(ListCache* cache) {
  if (!cache->lists) return;
  const R0HeapID caller = R0MemoryGetHeapID();
  for (int i = 0; i < cache->count; ++i) {
    R0GrMaterialList*& list = cache->lists[i];
    if (list && (caller == R0_HEAP_GLOBAL || list->heap == caller)) FreeList(list), list = nullptr;
  }
  if (caller != R0_HEAP_GLOBAL) return;
  R0MemoryFreeToHeap(cache->lists, R0_HEAP_GLOBAL);
  *cache = {};
}

static R0GrMaterialList** CacheEntry(ListCache* cache, int index) {
  if (index < 0 || !cache->lists) return nullptr;
  if (index >= cache->count) {
    int grown = cache->count;
    while (grown <= index) grown += 100;
    void* block = R0MemoryReallocInHeap(cache->lists, grown * sizeof(void*), R0_HEAP_GLOBAL);
    if (!block) return nullptr;
    cache->lists = static_cast<R0GrMaterialList**>(block);
    memset(cache->lists + cache->count, 0, (grown - cache->count) * sizeof(void*));
    cache->count = grown;
  }
  return &cache->lists[index];
}

// A list of one handle per material row the 3D library recorded for the
// model it loaded last; the handles own nothing.
static R0GrMaterialList* MakeListFromLoad() {
  int count = 0;
  const int32_t* rows = PR_GetLoadedMaterials(&count);
  const R0HeapID heap = R0MemoryGetHeapID();
  auto* list = static_cast<R0GrMaterialList*>(R0MemoryAllocZeroedFromHeap(sizeof(R0GrMaterialList), heap));
  if (!list) return nullptr;
  list->heap = heap;
  if (count > 0) {
    list->handles = static_cast<R0MaterialHandle*>(R0MemoryAllocZeroedFromHeap(count * sizeof(R0MaterialHandle), heap));
    if (!list->handles) return FreeList(list), nullptr;
  }
  list->count = uint32_t(count);
  for (int i = 0; i < count; ++i) {
    list->handles[i].row = rows[i];
    R0MaterialHandleRead(&list->handles[i]);
  }
  return list;
}

static R0GrMaterialList* SharedModelList(PR_Object* model) {
  R0GrMaterialList** entry = CacheEntry(&s_models, PR_GetModelCacheIndex(model));
  if (!entry) return nullptr;
  if (!*entry) *entry = MakeListFromLoad();
  return *entry;
}

R0GrMaterialList* R0GrObjectGetSharedList(int modelSlot) {
  return modelSlot >= 0 && modelSlot < s_models.count ? s_models.lists[modelSlot] : nullptr;
}

static void ClearMarks(const ListCache& cache) {
  for (int i = 0; i < cache.count; ++i)
    for (uint32_t h = 0; cache.lists[i] && h < cache.lists[i]->count; ++h) cache.lists[i]->handles[h].applied = 0;
}

void R0GrObjectResetSharedMarks() {
  ClearMarks(s_characters);
  ClearMarks(s_models);
}

// The model's slot list goes with its last reference.
static void ReleaseModel(PR_Object* model, bool sharesList) {
  if (!model) return;
  const int slot = PR_GetModelCacheIndex(model);
  if (sharesList && PR_IsLastModelReference(slot)) {
    R0GrMaterialList** entry = CacheEntry(&s_models, slot);
    if (entry) FreeList(*entry), *entry = nullptr;
  }
  PR_ReleasePRO(model);
}

int R0GrObjectSystemInit() {
  PR_InitializeModelCache(128);
  R0CHR_InitializeCharacterTypes(256);
  const R0HeapID caller = R0MemoryGetHeapID();
  R0MemorySetHeapID(R0_HEAP_GLOBAL);
  FreeCache(&s_models);
  FreeCache(&s_characters);
  R0MemorySetHeapID(caller);
  return MakeCache(&s_models, 128) && MakeCache(&s_characters, 256) ? 0 : -1;
}

// A level's stop takes its models and their lists from both caches, so a
// resource loaded later at the same address never meets a stale entry.
void R0GrObjectSystemShutDown() {
  R0CHR_ShutdownCharacterTypes();
  PR_FreeModelCache();
  FreeCache(&s_characters);
  FreeCache(&s_models);
}

// ---------------------------------------------------------------------------
// Resource checks. Every offset must land inside the blob, level entries
// must run forward, and the parts must be whole before anything is touched.

static uint32_t ReadU32(const uint8_t* blob, uint32_t at) {
  uint32_t v;
  memcpy(&v, blob + at, 4);
  return v;
}

// A sub-blob (texture or material block) at offset inside length bytes.
static bool BlockFits(const uint8_t* blob, uint32_t length, uint32_t offset, uint8_t type, uint32_t* blockLength) {
  if (offset == 0) return *blockLength = 0, true;
  if (offset < sizeof(R0GrObjectBlobHead) || offset > length || length - offset < sizeof(RsBlobHeader)) return false;
  const uint32_t size = ReadU32(blob, offset + 4);
  if (blob[offset] != type || size > length - offset - sizeof(RsBlobHeader)) return false;
  *blockLength = size + uint32_t(sizeof(RsBlobHeader));
  return true;
}

static bool MaterialBlockHolds(const uint8_t* block, uint32_t blockLength) {
  if (blockLength < R0_MATERIAL_BLOCK_HEAD) return false;
  const uint32_t count = ReadU32(block, 8);
  return count <= (blockLength - R0_MATERIAL_BLOCK_HEAD) / R0_MATERIAL_BLOCK_ROW &&
         ReadU32(block, 4) == 4 + count * R0_MATERIAL_BLOCK_ROW;
}

// Walks a model resource's level chain; false when an entry does not fit.
// Images run from their start to the next boundary of the Part's order.
bool R0GrObjectWalkModel(const uint8_t* blob, uint32_t length, R0GrModelImage* images, uint32_t* imageCount) {
  if (length < sizeof(R0GrObjectModelHead)) return false;
  const uint32_t textures = ReadU32(blob, 8), animation = ReadU32(blob, 16);
  const uint32_t wanted = ReadU32(blob, 20), first = ReadU32(blob, 24);
  const uint32_t tail = textures ? textures : length;
  const uint32_t start = sizeof(R0GrObjectModelHead);
  if (tail > length || tail <= start) return false;
  if (animation && (animation <= start || animation > tail)) return false;
  if (first && (first <= start || first < animation || first > tail)) return false;
  uint32_t end = animation ? animation : first ? first : tail;
  images[0] = {start, end - start, 0.0f};
  uint32_t n = 1;
  for (uint32_t entry = first; entry && n <= wanted && n < R0GROBJ_MOST_IMAGES; ++n) {
    if (entry < end || tail - entry <= R0GROBJ_LEVEL_ENTRY_HEAD) return false;
    const uint32_t next = ReadU32(blob, entry);
    if (next && (next <= entry + R0GROBJ_LEVEL_ENTRY_HEAD || next > tail)) return false;
    end = next ? next : tail;
    float threshold;
    memcpy(&threshold, blob + entry + 4, 4);
    images[n] = {entry + R0GROBJ_LEVEL_ENTRY_HEAD, end - entry - R0GROBJ_LEVEL_ENTRY_HEAD, threshold};
    entry = next;
  }
  *imageCount = n;
  return true;
}

static bool HoldsTogether(const uint8_t* blob, uint32_t length) {
  if (length < sizeof(R0GrObjectBlobHead) || blob[0] != RS_BLOB_DRAW_OBJECT) return false;
  // What the head says the blob holds, no more than was read.
  if (ReadU32(blob, 4) > length - sizeof(RsBlobHeader)) return false;
  length = ReadU32(blob, 4) + uint32_t(sizeof(RsBlobHeader));
  if (length < sizeof(R0GrObjectBlobHead)) return false;
  uint32_t textureLength, materialLength;
  if (!BlockFits(blob, length, ReadU32(blob, 8), RS_BLOB_TEXTURE_BLOCK, &textureLength) ||
      !BlockFits(blob, length, ReadU32(blob, 12), RS_BLOB_MATERIAL_BLOCK, &materialLength))
    return false;
  if (materialLength && !MaterialBlockHolds(blob + ReadU32(blob, 12), materialLength)) return false;
  switch (blob[1]) {
    case R0GROBJ_KIND_MODEL: {
      R0GrModelImage images[R0GROBJ_MOST_IMAGES];
      uint32_t count;
      return R0GrObjectWalkModel(blob, length, images, &count);
    }
    case R0GROBJ_KIND_SPRITE: return length >= sizeof(R0GrObjectSpriteBlob);
    // Characters and flip-books come with the character system; until then
    // their resources make objects with nothing to draw.
    case R0GROBJ_KIND_CHARACTER:
    case R0GROBJ_KIND_FLIPBOOK: return true;
    default: return false;
  }
}

int R0GrObjectBlobPrepare(void* blob, uint32_t length) {
  if (!blob || length < sizeof(RsBlobHeader)) return RS_BLOB_BAD;
  uint8_t* bytes = static_cast<uint8_t*>(blob);
  if (bytes[2]) return 1;
  if (!HoldsTogether(bytes, length)) return RS_BLOB_BAD;
  const uint32_t textures = ReadU32(bytes, 8), materials = ReadU32(bytes, 12);
  // The texture block checks its records before it marks itself; nothing
  // else can fail after it.
  if (textures && R0TextureBlockPrepare(bytes + textures, ReadU32(bytes, textures + 4) + 8) < 0) return RS_BLOB_BAD;
  if (materials) R0MaterialBlockPrepare(bytes + materials, ReadU32(bytes, materials + 4) + 8);
  bytes[2] = 1;
  return 0;
}

// ---------------------------------------------------------------------------
// Creation.

static R0GrObject* NewObject() {
  auto* object = static_cast<R0GrObject*>(R0MemoryAllocZeroed(sizeof(R0GrObject)));
  if (!object) return nullptr;
  object->currentAnimation = -1;
  for (float& c : object->tint) c = 1.0f;
  return object;
}

static void AttachShape(R0GrObject* object, ClCollisionShape* shape) {
  if (!shape) return;
  object->shape = shape;
  shape->drawObject = object;
  if (shape->kind == CL_SHAPE_GRID && shape->mesh) static_cast<ClGridMap*>(shape->mesh)->owner = object;
}

static void LoadBlocks(R0GrObject* object, uint8_t* blob) {
  const uint32_t textures = ReadU32(blob, 8), materials = ReadU32(blob, 12);
  if (textures) {
    object->textureBlock = blob + textures;
    R0TextureSetPermanent(false);
    R0TextureLoadBlock(object->textureBlock, 2);
    R0TextureSetPermanent(true);
  }
  if (materials) {
    object->materialBlock = blob + materials;
    R0MaterialLoadBlock(object->materialBlock, 2);
  }
}

static bool MakeLevels(R0GrObject* object, int count) {
  if (count <= 0) return true;
  object->levelModels = static_cast<PR_Object**>(R0MemoryAllocZeroed(count * sizeof(PR_Object*)));
  object->levelThresholds = static_cast<float*>(R0MemoryAllocZeroed(count * sizeof(float)));
  object->levelCount = uint8_t(count);
  return object->levelModels && object->levelThresholds;
}

static void MakeEntity(R0GrObject* object, const char* name) {
  if (object->model) object->entity = PR_CreateEntity(object->model, name);
}

// Kind 32: the models are cached under names made from the blob's address,
// and one cached model per memory image is shared by every object of it.
static void CreateModel(R0GrObject* object, uint8_t* blob) {
  R0GrModelImage images[R0GROBJ_MOST_IMAGES];
  uint32_t count = 0;
  R0GrObjectWalkModel(blob, R0GrObjectBlobLength(blob), images, &count);
  char name[32];
  snprintf(name, sizeof name, "E%lX_00.PRM", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(blob)));
  object->model = PR_LoadPROFromMemory(name, blob + images[0].offset, int32_t(images[0].size));
  // The slots come from the level-0 load, before the levels' loads replace
  // what the library recorded.
  if (object->model) object->sharedList = SharedModelList(object->model);
  // The animation set waits for the animation controllers of characters.
  if (!MakeLevels(object, int(count) - 1)) return;
  for (uint32_t i = 1; i < count; ++i) {
    snprintf(name, sizeof name, "E%lX_%2d.PRM", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(blob)), int(i));
    object->levelThresholds[i - 1] = images[i].threshold;
    object->levelModels[i - 1] = PR_LoadPROFromMemory(name, blob + images[i].offset, int32_t(images[i].size));
  }
  MakeEntity(object, name);
}

static void CreateSprite(R0GrObject* object, const uint8_t* blob) {
  R0GrObjectSpriteBlob sprite;
  memcpy(&sprite, blob, sizeof sprite);
  object->levelCount = uint8_t(sprite.head.levelCount);
  object->spriteTexture = R0TextureHandle(sprite.texture);
  object->spriteTextureKey = sprite.textureKey;
  object->spriteParams[0] = sprite.params[0];
  object->spriteParams[1] = sprite.params[1];
  if (sprite.textureKey && sprite.texture <= 0) object->spriteTexture = R0TextureFindByKey(sprite.textureKey);
}

static void Finish(R0GrObject* object) {
  R0GrObjectUpdateTranslucency(object);
  R0GrObjectComputeSphere(object, -1, &object->sphereCentre, &object->sphereRadius, 0);
}

uint32_t R0GrObjectBlobLength(const void* blob) { return ReadU32(static_cast<const uint8_t*>(blob), 4) + 8; }

R0GrObject* R0GrObjectCreateFromResource(void* blob, void* shapeBlob) {
  if (!blob || R0GrObjectBlobPrepare(blob, R0GrObjectBlobLength(blob)) < 0) return nullptr;
  R0GrObject* object = NewObject();
  if (!object) return nullptr;
  if (shapeBlob) AttachShape(object, ClCollisionShapeGetResourceShape(shapeBlob));
  uint8_t* bytes = static_cast<uint8_t*>(blob);
  LoadBlocks(object, bytes);
  if (bytes[1] == R0GROBJ_KIND_MODEL) CreateModel(object, bytes);
  else if (bytes[1] == R0GROBJ_KIND_SPRITE) CreateSprite(object, bytes);
  Finish(object);
  return object;
}

// A loose file's name as a path: full paths at 0x4000FFFE, else resolved
// at the location.
static bool ResolvePath(uint32_t location, const char* name, R0LocPath* out) {
  R0String view;
  return R0LocGetFullPath(location, R0StringViewCString(&view, name), true, &out->s);
}

static const char* PathText(R0LocPath* path) { return static_cast<const char*>(R0StringGetCString(&path->s)); }

// A sprite file holds 16 bytes: texture, key and the two parameters. They
// go into a whole kind-64 record at the offsets it is read from.
static R0GrObject* CreateSpriteFromFile(R0LocPath* path) {
  R0GrObjectSpriteBlob blob = {};
  R0File* file = R0FileOpen(R0_LOC_NATIVEPATH_ID, &path->s, 4);
  if (!file) return nullptr;
  const bool whole = R0FileRead(file, &blob.texture, 16, 1) == 1;
  R0FileClose(file);
  if (!whole) return nullptr;
  blob.head.head.type = RS_BLOB_DRAW_OBJECT;
  blob.head.head.kind = R0GROBJ_KIND_SPRITE;
  blob.head.head.size = sizeof blob - sizeof(RsBlobHeader);
  return R0GrObjectCreateFromResource(&blob, nullptr);
}

static void CreateModelFromFiles(R0GrObject* object, uint32_t location, R0LocPath* path, const char* name,
                                 const char* const* levelNames, const float* levelDistances, int levelCount) {
  object->model = PR_LoadPROFile(PathText(path));
  if (object->model) object->sharedList = SharedModelList(object->model);
  if (levelCount > 0 && levelNames && levelDistances && MakeLevels(object, levelCount > 255 ? 255 : levelCount)) {
    for (int i = 0; i < object->levelCount; ++i) {
      object->levelThresholds[i] = levelDistances[i] * levelDistances[i];
      R0LocPath level;
      if (levelNames[i] && ResolvePath(location, levelNames[i], &level))
        object->levelModels[i] = PR_LoadPROFile(PathText(&level));
    }
  }
  MakeEntity(object, name);
}

R0GrObject* R0GrObjectCreateFromFiles(uint32_t location, const char* name, const char* shapeName, int kind,
                                      const char* const* levelNames, const float* levelDistances, int levelCount) {
  R0LocPath path;
  if (!name || !ResolvePath(location, name, &path)) return nullptr;
  R0GrObject* object = nullptr;
  if (kind == R0GROBJ_KIND_SPRITE) {
    object = CreateSpriteFromFile(&path);
  } else if ((object = NewObject()) != nullptr) {
    // Characters come with the character system: until then such an
    // object has nothing to draw.
    if (kind == R0GROBJ_KIND_MODEL)
      CreateModelFromFiles(object, location, &path, name, levelNames, levelDistances, levelCount);
    Finish(object);
  }
  if (object && shapeName && *shapeName) {
    R0String shape;
    AttachShape(object, ClCollisionShapeLoad(location, R0StringViewCString(&shape, shapeName)));
  }
  return object;
}

// A generated model becomes the object's base model and goes with it.
R0GrObject* R0GrObjectAdoptModel(PR_Object* model) {
  static int s_entities = 0;
  R0GrObject* object = model ? NewObject() : nullptr;
  if (!object) return PR_FreeObject(model), nullptr;
  object->model = model;
  object->flags |= R0GROBJ_OWNS_MODEL;
  char name[16];
  snprintf(name, sizeof name, "e%d", s_entities++);
  MakeEntity(object, name);
  Finish(object);
  return object;
}

// ---------------------------------------------------------------------------
// Destruction.

static void FreeFrames(R0GrObject* object) {
  for (uint32_t i = 0; i < object->frameCount && object->frames; ++i)
    if (object->frames[i].texture) R0TextureRelease(object->frames[i].texture);
  R0MemoryFree(object->frames);
}

void R0GrObjectDestroy(R0GrObject* object) {
  if (!object) return;
  GrAnimForgetExtra(object);
  if (object->entity) object->entity->model = object->model;
  PR_FreeEntity(object->entity);
  // A generated model is the object's own; a loaded one is the cache's.
  if (object->flags & R0GROBJ_OWNS_MODEL) PR_FreeObject(object->model);
  else ReleaseModel(object->model, true);
  for (int i = 0; i < object->levelCount && object->levelModels; ++i) ReleaseModel(object->levelModels[i], false);
  R0MemoryFree(object->levelThresholds);
  R0MemoryFree(object->levelModels);
  if (object->shape) ClCollisionShapeFree(object->shape);
  R0MaterialUnloadBlock(object->materialBlock);
  if (object->privateList) FreeList(object->privateList);
  FreeFrames(object);
  R0TextureUnloadBlock(object->textureBlock);
  R0MemoryFree(object);
}

// ---------------------------------------------------------------------------
// Kind and occlusion.

// An entry that holds no draw object shows nothing: an empty.
int R0GrObjectGetKind(const R0GrObject* object) {
  if (!object) return R0GROBJ_NONE;
  if (object->frameCount > 0 || object->uvAnimation) return R0GROBJ_SPRITE;
  if (object->character) return R0GROBJ_CHARACTER;
  return object->model ? R0GROBJ_MODEL : R0GROBJ_NONE;
}

int R0GrObjectIsTranslucent(const R0GrObject* object) { return object->flags & R0GROBJ_TRANSLUCENT; }
ClCollisionShape* R0GrObjectGetOwner(const R0GrObject* object) { return object->shape; }

int R0GrObjectSetOcclusionMode(R0GrObject* object, int mode) {
  if (mode == 0) object->flags &= ~(R0GROBJ_OCCLUDE_SHAPE | R0GROBJ_OCCLUDE_TREE);
  else if (mode == 1) object->flags |= R0GROBJ_OCCLUDE_TREE;
  else if (mode == 2) object->flags |= R0GROBJ_OCCLUDE_SHAPE;
  return 0;
}

int R0GrObjectGetOcclusionMode(const R0GrObject* object) {
  if (object->flags & R0GROBJ_OCCLUDE_TREE) return 1;
  return object->flags & R0GROBJ_OCCLUDE_SHAPE ? 2 : 0;
}
