// Making and destroying draw objects: the checks and preparation of
// draw-object resources, creation from them and from loose files, and the
// shared material-list caches that objects of one model have in common.
#include "R0GrObject.h"

#include "ClCollisionShape.h"
#include "GrResourceBlobs.h"
#include "PR_ModelCache.h"
#include "PR_ReadPRO.h"
#include "R0Anim.h"
#include "R0CHR_CharacterType.h"
#include "R0GrCharacter.h"
#include "R0File.h"
#include "R0GrObjectGeometry.h"
#include "R0GrObjectInternal.h"
#include "R0Loc.h"
#include "R0Memory.h"
#include "R0String.h"
#include "R0TUVAnim.h"
#include "RsBlob.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>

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

// A list of one handle per material row; the handles own nothing.
static R0GrMaterialList* MakeList(const int32_t* rows, int count) {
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

// The rows the 3D library recorded for the model it loaded last.
static R0GrMaterialList* MakeListFromLoad() {
  int count = 0;
  const int32_t* rows = PR_GetLoadedMaterials(&count);
  return MakeList(rows, count);
}

// A character type loads its bones after its meshes, so the library's
// record names no mesh material: the rows its layer meshes' faces use, in
// the order they first appear.
static R0GrMaterialList* MakeListFromType(const R0CHR_CharacterType* type) {
  enum { MOST_ROWS = 256 };
  int32_t rows[MOST_ROWS];
  int count = 0;
  for (int j = 0; j < type->layerCount; ++j) {
    const PR_Object* mesh = type->layers[j].mesh;
    for (int s = 0; mesh && s < mesh->segmentCount; ++s)
      for (int f = 0; f < mesh->segments[s].faceCount; ++f) {
        const int32_t row = mesh->segments[s].faces[f].material;
        if (std::find(rows, rows + count, row) == rows + count && count < MOST_ROWS) rows[count++] = row;
      }
  }
  return MakeList(rows, count);
}

static R0GrMaterialList* SharedModelList(PR_Object* model) {
  R0GrMaterialList** entry = CacheEntry(&s_models, PR_GetModelCacheIndex(model));
  if (!entry) return nullptr;
  if (!*entry) *entry = MakeListFromLoad();
  return *entry;
}

static R0GrMaterialList* SharedCharacterList(const R0CHR_CharacterType* type) {
  R0GrMaterialList** entry = CacheEntry(&s_characters, type->index);
  if (!entry) return nullptr;
  if (!*entry) *entry = MakeListFromType(type);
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
  R0GrObjectInstallCharacterHooks();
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

// Walks a model resource's level chain; false when an entry does not fit.
// Images run from their start to the next boundary in the resource's layout order.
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

// Where the body ends: the first of the blocks behind it, else the blob end.
static uint32_t BodyEnd(const uint8_t* blob, uint32_t length) {
  uint32_t end = length;
  for (uint32_t at : {ReadU32(blob, 8), ReadU32(blob, 12)})
    if (at && at < end) end = at;
  return end;
}

static bool NameEnds(const uint8_t* field) { return memchr(field, 0, R0CHR_NAME) != nullptr; }

bool R0GrObjectWalkCharacter(const uint8_t* blob, uint32_t length, R0GrCharacterImage* images, uint32_t* imageCount,
                             uint32_t* setOffset, uint32_t* setSize) {
  const uint32_t start = R0GROBJ_CHARACTER_HEAD;
  if (length < start || !NameEnds(blob + 16)) return false;
  const uint32_t animation = ReadU32(blob, 80), wanted = ReadU32(blob, 84), first = ReadU32(blob, 88);
  const uint32_t tail = BodyEnd(blob, length);
  if (tail < start) return false;
  if (animation && (animation < start || animation >= tail)) return false;
  if (first && (first < start || first <= animation || first > tail)) return false;
  const uint32_t archiveEnd = animation ? animation : first ? first : tail;
  *setOffset = animation;
  *setSize = animation ? (first ? first : tail) - animation : 0;
  images[0] = {start, archiveEnd - start, 0.0f, reinterpret_cast<const char*>(blob + 16)};
  uint32_t n = 1, end = first;
  for (uint32_t entry = first; entry && n <= wanted && n < R0GROBJ_MOST_IMAGES; ++n) {
    if (entry < end || tail - entry < R0GROBJ_CHARACTER_ENTRY || !NameEnds(blob + entry + 8)) return false;
    const uint32_t next = ReadU32(blob, entry);
    if (next && (next < entry + R0GROBJ_CHARACTER_ENTRY || next > tail)) return false;
    end = next ? next : tail;
    float threshold;
    memcpy(&threshold, blob + entry + 4, 4);
    images[n] = {entry + R0GROBJ_CHARACTER_ENTRY, end - entry - R0GROBJ_CHARACTER_ENTRY, threshold,
                 reinterpret_cast<const char*>(blob + entry + 8)};
    entry = next;
  }
  *imageCount = n;
  return true;
}

// A flat block is tried on a copy first: a block that does not relocate
// leaves the resource as it was, byte for byte.
static bool Relocates(const uint8_t* block, uint32_t size, int (*relocate)(void*, uint32_t)) {
  if (reinterpret_cast<uintptr_t>(block) % 4) return false;
  void* copy = R0MemoryAlloc(size ? size : 4);
  if (!copy) return false;
  memcpy(copy, block, size);
  const bool fine = relocate(copy, size) == 0;
  R0MemoryFree(copy);
  return fine;
}

static int RelocateSet(void* block, uint32_t size) { return R0AnimSetRelocate(static_cast<R0AnimSet*>(block), size); }

// The animation set of a kind-16, 32 or 112 resource; size 0 for none.
static bool SetSpan(const uint8_t* blob, uint32_t length, uint32_t* offset, uint32_t* size) {
  *offset = *size = 0;
  if (blob[1] == R0GROBJ_KIND_CHARACTER) {
    R0GrCharacterImage images[R0GROBJ_MOST_IMAGES];
    uint32_t count;
    return R0GrObjectWalkCharacter(blob, length, images, &count, offset, size);
  }
  if (blob[1] == R0GROBJ_KIND_MODEL) {
    R0GrModelImage images[R0GROBJ_MOST_IMAGES];
    uint32_t count;
    if (!R0GrObjectWalkModel(blob, length, images, &count)) return false;
    const uint32_t first = ReadU32(blob, 24);
    *offset = ReadU32(blob, 16);
    *size = *offset ? (first ? first : BodyEnd(blob, length)) - *offset : 0;
    return true;
  }
  if (blob[1] == R0GROBJ_KIND_FLIPBOOK) {
    const uint32_t tail = BodyEnd(blob, length), animation = ReadU32(blob, 16);
    if (tail < R0GROBJ_FLIPBOOK_FRAMES || (animation && (animation < R0GROBJ_FLIPBOOK_FRAMES || animation >= tail)))
      return false;
    *offset = animation;
    *size = animation ? tail - animation : 0;
    return true;
  }
  return true;
}

// The frame list of a flip-book: from 20 up to the animation set, else the blocks.
static uint32_t FramesSize(const uint8_t* blob, uint32_t length) {
  const uint32_t animation = ReadU32(blob, 16);
  return (animation ? animation : BodyEnd(blob, length)) - R0GROBJ_FLIPBOOK_FRAMES;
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
  // Both blocks are checked whole here, whatever their flags say, so that
  // nothing is prepared of a resource that a part of it refuses.
  if (textureLength && !R0TextureBlockHolds(blob + ReadU32(blob, 8), textureLength)) return false;
  if (materialLength && !R0MaterialBlockHolds(blob + ReadU32(blob, 12), materialLength)) return false;
  switch (blob[1]) {
    case R0GROBJ_KIND_SPRITE: return length >= sizeof(R0GrObjectSpriteBlob);
    case R0GROBJ_KIND_MODEL:
    case R0GROBJ_KIND_CHARACTER: break;  // walked with the set's span below
    case R0GROBJ_KIND_FLIPBOOK: {
      uint32_t setOffset, setSize;
      if (length < R0GROBJ_FLIPBOOK_FRAMES || !SetSpan(blob, length, &setOffset, &setSize)) return false;
      if (!Relocates(blob + R0GROBJ_FLIPBOOK_FRAMES, FramesSize(blob, length), R0TUVAnimRelocate)) return false;
      break;
    }
    default: return false;
  }
  uint32_t setOffset, setSize;
  if (!SetSpan(blob, length, &setOffset, &setSize)) return false;
  return !setOffset || Relocates(blob + setOffset, setSize, RelocateSet);
}

int R0GrObjectBlobPrepare(void* blob, uint32_t length) {
  if (!blob || length < sizeof(RsBlobHeader)) return RS_BLOB_BAD;
  uint8_t* bytes = static_cast<uint8_t*>(blob);
  if (bytes[2]) return 1;
  if (!HoldsTogether(bytes, length)) return RS_BLOB_BAD;
  const uint32_t textures = ReadU32(bytes, 8), materials = ReadU32(bytes, 12);
  // Both blocks held together above, and their preparations set their flags
  // alone: they cannot refuse now, nor can the set, relocated on a copy.
  if (textures && R0TextureBlockPrepare(bytes + textures, ReadU32(bytes, textures + 4) + 8) < 0) return RS_BLOB_BAD;
  if (materials && R0MaterialBlockPrepare(bytes + materials, ReadU32(bytes, materials + 4) + 8) < 0) return RS_BLOB_BAD;
  uint32_t setOffset, setSize;
  SetSpan(bytes, R0GrObjectBlobLength(bytes), &setOffset, &setSize);
  if (setOffset) R0AnimSetRelocate(reinterpret_cast<R0AnimSet*>(bytes + setOffset), setSize);
  bytes[2] = 1;
  return 0;
}

// ---------------------------------------------------------------------------
// Creation.

static R0GrObject* NewObject() {
  auto* object = static_cast<R0GrObject*>(R0MemoryAllocZeroed(sizeof(R0GrObject)));
  if (!object) return nullptr;
  object->currentAnimation = object->secondAnimation = -1;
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

// The level tables: thresholds and one model, or one character instance, per level.
static bool MakeLevels(R0GrObject* object, int count, bool characters = false) {
  if (count <= 0) return true;
  const uint32_t size = uint32_t(count) * uint32_t(sizeof(void*));
  if (characters) object->levelCharacters = static_cast<R0CHR_Instance**>(R0MemoryAllocZeroed(size));
  else object->levelModels = static_cast<PR_Object**>(R0MemoryAllocZeroed(size));
  object->levelThresholds = static_cast<float*>(R0MemoryAllocZeroed(count * sizeof(float)));
  object->levelCount = uint8_t(count);
  const void* table = characters ? static_cast<void*>(object->levelCharacters) : object->levelModels;
  return table && object->levelThresholds;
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
  if (const uint32_t set = ReadU32(blob, 16)) R0GrObjectTakeAnimationSet(object, reinterpret_cast<R0AnimSet*>(blob + set));
  if (!MakeLevels(object, int(count) - 1)) return;
  for (uint32_t i = 1; i < count; ++i) {
    snprintf(name, sizeof name, "E%lX_%2d.PRM", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(blob)), int(i));
    object->levelThresholds[i - 1] = images[i].threshold;
    object->levelModels[i - 1] = PR_LoadPROFromMemory(name, blob + images[i].offset, int32_t(images[i].size));
  }
  MakeEntity(object, name);
}

// Characters ----------------------------------------------------------------

// An instance of a loaded type, by its name without the extension.
static R0CHR_Instance* Instance(const char* typeName, R0GrObject* object) {
  char name[R0CHR_NAME];
  snprintf(name, sizeof name, "%s", typeName);
  RsStripExtension(name);
  return R0GrObjectCreateCharacterInstance(name, object);
}

// A level's instance steps through every animation once, so that each
// motion's keys have been handed to its models.
static R0CHR_Instance* LevelInstance(int typeIndex, const char* name, R0GrObject* object) {
  if (typeIndex < 0) return nullptr;
  R0CHR_Instance* in = Instance(name, object);
  if (!in) {
    R0CHR_ReleaseCharacterType(typeIndex);
    return nullptr;
  }
  for (uint32_t a = 0; a < object->animationCount; ++a) R0GrObjectSetCharacterFrame(in, int(a));
  return in;
}

static uint32_t MotionCount(const R0CHR_Instance* in) {
  const R0CHR_MotionBlock* block = in->type->layerCount > 0 ? in->type->layers[0].motionInfo : nullptr;
  return block ? block->count : 0;
}

// The per-vertex arrays of the main instance: one entry per skinned vertex.
static void MakeVertexArrays(R0GrObject* object) {
  const R0CHR_CharacterType* type = object->mainCharacter->type;
  const PR_Object* mesh = type->layers[0].animationKind == R0CHR_KIND_ANB ? type->layers[0].mesh : nullptr;
  const int vertices = mesh ? PR_GetObjectVertices(mesh) : 0;
  if (vertices <= 0) return;
  const uint32_t sizes[3] = {16, 12, 12};
  for (int k = 0; k < 3; ++k) object->vertexArrays[k] = R0MemoryAllocZeroed(uint32_t(vertices) * sizes[k]);
}

// The main instance made; the animation count is its motion count.
static bool TakeMainCharacter(R0GrObject* object, int typeIndex, const char* name) {
  object->mainCharacter = object->character = Instance(name, object);
  if (!object->mainCharacter) return false;
  if (typeIndex >= 0) object->flags |= R0GROBJ_HOLDS_TYPE;
  object->animationCount = MotionCount(object->mainCharacter);
  object->sharedList = SharedCharacterList(object->mainCharacter->type);
  return true;
}

// Kind 16: the archives are read where they lie in the resource.
static void CreateCharacter(R0GrObject* object, uint8_t* blob) {
  R0GrCharacterImage images[R0GROBJ_MOST_IMAGES];
  uint32_t count = 0, setOffset = 0, setSize = 0;
  R0GrObjectWalkCharacter(blob, R0GrObjectBlobLength(blob), images, &count, &setOffset, &setSize);
  if (!MakeLevels(object, int(count) - 1, true)) return;
  int typeIndex = -1;
  if (setOffset)
    typeIndex = R0CHR_LoadCharacterTypeFromMemory(images[0].name, blob + images[0].offset, int32_t(images[0].size));
  if (!TakeMainCharacter(object, typeIndex, images[0].name)) {
    if (typeIndex >= 0) R0CHR_ReleaseCharacterType(typeIndex);
    return;
  }
  if (setOffset) R0GrObjectTakeAnimationSet(object, reinterpret_cast<R0AnimSet*>(blob + setOffset));
  for (uint32_t i = 1; i < count; ++i) {
    object->levelThresholds[i - 1] = images[i].threshold;
    const int level = R0CHR_LoadCharacterTypeFromMemory(images[i].name, blob + images[i].offset, int32_t(images[i].size));
    object->levelCharacters[i - 1] = LevelInstance(level, images[i].name, object);
  }
  MakeVertexArrays(object);
}

// Kind 112: the frames are the resource's frame list, prepared in place.
static void CreateFlipBook(R0GrObject* object, uint8_t* blob) {
  object->uvAnimation = R0TUVAnimGet(blob + R0GROBJ_FLIPBOOK_FRAMES, FramesSize(blob, R0GrObjectBlobLength(blob)));
  object->frameCount = object->uvAnimation ? object->uvAnimation->count : 0;
  object->spriteWidth = 0;
  if (const uint32_t set = ReadU32(blob, 16)) R0GrObjectTakeAnimationSet(object, reinterpret_cast<R0AnimSet*>(blob + set));
  object->currentAnimation = 0;
  object->currentFrame = 0;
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
  else if (bytes[1] == R0GROBJ_KIND_CHARACTER) CreateCharacter(object, bytes);
  else if (bytes[1] == R0GROBJ_KIND_FLIPBOOK) CreateFlipBook(object, bytes);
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

// A character type loaded from "NAME.chr" in the file's own directory; the
// current directory is put back whatever the load does.
static int LoadCharacterFile(const char* path) {
  char directory[MAX_PATH], previous[MAX_PATH], name[R0CHR_NAME];
  const char* slash = strrchr(path, '\\');
  if (const char* forward = strrchr(path, '/'); forward && (!slash || forward > slash)) slash = forward;
  const char* file = slash ? slash + 1 : path;
  if (snprintf(name, sizeof name, "%s", file) >= int(sizeof name)) return -1;
  if (char* dot = strrchr(name, '.')) *dot = 0;
  const size_t folder = size_t(file - path);
  if (folder >= sizeof directory) return -1;
  memcpy(directory, path, folder);
  directory[folder] = 0;
  const DWORD saved = GetCurrentDirectoryA(sizeof previous, previous);
  if (saved == 0 || saved >= sizeof previous) return -1;
  if (folder && !SetCurrentDirectoryA(directory)) return -1;
  const int index = R0CHR_LoadCharacterType(name);
  SetCurrentDirectoryA(previous);
  return index;
}

static void CreateCharacterFromFiles(R0GrObject* object, uint32_t location, R0LocPath* path,
                                     const char* const* levelNames, const float* levelDistances, int levelCount) {
  const int typeIndex = LoadCharacterFile(PathText(path));
  if (typeIndex < 0) return;
  const R0CHR_CharacterType* type = R0CHR_GetCharacterType(typeIndex);
  if (!TakeMainCharacter(object, typeIndex, type->name)) {
    R0CHR_ReleaseCharacterType(typeIndex);
    return;
  }
  if (object->animationCount) {
    R0AnimSet* set = R0AnimSetCreate(object->animationCount);
    if (set) {
      object->animationSet = set;
      for (uint32_t i = 0; i < set->count; ++i) {
        set->anims[i]->kind = R0ANIM_PLAIN;
        R0GrObjectBindAnimation(set->anims[i], i, object);
      }
    }
  }
  if (levelCount > 0 && levelNames && levelDistances &&
      MakeLevels(object, levelCount > 255 ? 255 : levelCount, true)) {
    for (int i = 0; i < object->levelCount; ++i) {
      object->levelThresholds[i] = levelDistances[i] * levelDistances[i];
      R0LocPath level;
      if (!levelNames[i] || !ResolvePath(location, levelNames[i], &level)) continue;
      const int levelType = LoadCharacterFile(PathText(&level));
      if (levelType >= 0)
        object->levelCharacters[i] = LevelInstance(levelType, R0CHR_GetCharacterType(levelType)->name, object);
    }
  }
  MakeVertexArrays(object);
}

R0GrObject* R0GrObjectCreateFromFiles(uint32_t location, const char* name, const char* shapeName, int kind,
                                      const char* const* levelNames, const float* levelDistances, int levelCount) {
  R0LocPath path;
  if (!name || !ResolvePath(location, name, &path)) return nullptr;
  R0GrObject* object = nullptr;
  if (kind == R0GROBJ_KIND_SPRITE) {
    object = CreateSpriteFromFile(&path);
  } else if ((object = NewObject()) != nullptr) {
    if (kind == R0GROBJ_KIND_MODEL)
      CreateModelFromFiles(object, location, &path, name, levelNames, levelDistances, levelCount);
    else if (kind == R0GROBJ_KIND_CHARACTER)
      CreateCharacterFromFiles(object, location, &path, levelNames, levelDistances, levelCount);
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

// The character parts: each instance's type drops the reference the object
// took, the type's shared list with its last one.
void R0GrObjectFreeCharacterParts(R0GrObject* object) {
  if (R0CHR_Instance* main = object->mainCharacter) {
    const int index = main->type->index;
    if (object->flags & R0GROBJ_HOLDS_TYPE) {
      if (R0CHR_IsLastTypeReference(index)) {
        R0GrMaterialList** entry = CacheEntry(&s_characters, index);
        if (entry) FreeList(*entry), *entry = nullptr;
      }
      R0CHR_ReleaseCharacterType(index);
    }
    R0GrObjectFreeCharacterInstance(main);
  }
  for (void*& array : object->vertexArrays) R0MemoryFree(array), array = nullptr;
  for (int i = 0; i < object->levelCount && object->levelCharacters; ++i) {
    R0CHR_Instance* level = object->levelCharacters[i];
    if (!level) continue;
    R0CHR_ReleaseCharacterType(level->type->index);
    R0GrObjectFreeCharacterInstance(level);
  }
  R0MemoryFree(object->levelCharacters);
  object->mainCharacter = object->character = nullptr;
  object->levelCharacters = nullptr;
  R0GrObjectFreeBoneCallbacks(object);
  R0GrObjectFreeBoneOverrides(object);
  R0AnimSetFree(static_cast<R0AnimSet*>(object->animationSet));
  object->animationSet = nullptr;
  object->animationCount = 0;
}

void R0GrObjectDestroy(R0GrObject* object) {
  if (!object) return;
  R0GrObjectFreeCharacterParts(object);
  if (object->entity) object->entity->model = object->model;
  PR_FreeEntity(object->entity);
  // A generated model is the object's own; a loaded one is the cache's.
  if (object->flags & R0GROBJ_OWNS_MODEL) PR_FreeObject(object->model);
  else ReleaseModel(object->model, true);
  for (int i = 0; i < object->levelCount && object->levelModels; ++i) ReleaseModel(object->levelModels[i], false);
  R0MemoryFree(object->levelThresholds);
  R0MemoryFree(object->levelModels);
  // A stored shape outlives the object: it must not keep pointing here.
  if (object->shape && object->shape->drawObject == object) object->shape->drawObject = nullptr;
  if (object->shape) ClCollisionShapeFree(object->shape);
  R0MaterialUnloadBlock(object->materialBlock);
  if (object->privateList) FreeList(object->privateList);
  R0TUVAnimFree(object->uvAnimation);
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

int R0GrObjectSetFacingMode(R0GrObject* object, int mode) {
  object->facingMode = mode;
  return 0;
}

int R0GrObjectGetFacingMode(const R0GrObject* object) { return object->facingMode; }
