// Emitter definitions: preparing emitter resources in place, setting up the
// particles' draw object, the file form, and the reference count that ties
// a definition to its emitter slot.
//
// Blobs and files come from outside: every count and offset is checked
// against the bytes held before anything is changed.
#include "R0EmitterDefinition.h"

#include "R0Emitter.h"
#include "R0GrObject.h"
#include "R0Material.h"
#include "R0MaterialTable.h"
#include "R0Memory.h"
#include "R0Particle.h"
#include "RsBlob.h"

#include <cstdio>

// A blob held in memory is the header, then the 570-byte definition, its keys, and after them
// perhaps a draw-object blob with a header of its own. The offsets below are built from these two
// sizes.
static constexpr uint32_t kHead = sizeof(RsBlobHeader);
static constexpr uint32_t kKeySize = sizeof(R0EmitterKey);

// Only steps over the header. Nothing is checked here, so callers test the blob's type and length
// themselves.
static R0EmitterDefinition* DefinitionIn(void* blob) {
  return reinterpret_cast<R0EmitterDefinition*>(static_cast<uint8_t*>(blob) + kHead);
}

// Offset from the definition's start to the first byte after its keys: 3 keys give 570 + 3 x 16 =
// 618. The count has 16 bits, so the sum stays far below the 32-bit limit even for 65535 keys.
static uint32_t KeysEnd(const R0EmitterDefinition* d) {
  return R0_EMDEF_SIZE + kKeySize * R0EmitterDefinitionGetKeyCount(d);
}

// The data bytes a blob of length bytes really holds.
static uint32_t Held(const void* blob, uint32_t length) {
  // Takes the smaller of the header's claim and the bytes the caller has: with 600 bytes after the
  // header and a claimed size of 700, 600 are held. The length must be at least a header's, or the
  // subtraction wraps; Prepare tests that first.
  const RsBlobHeader* head = static_cast<const RsBlobHeader*>(blob);
  return length - kHead < head->size ? length - kHead : head->size;
}

// Keys sit right after the definition; a flat offset of 0 means none.
static bool KeysFit(const R0EmitterDefinition* d, uint32_t held) {
  // Only meaningful while the blob is flat, as preparing replaces the offset with a pointer. An
  // offset of 570 with a count of 0 also passes, while an offset of 0 with keys counted does not.
  const uint32_t offset = R0EmitterDefinitionGet<uint32_t>(d, R0_EMDEF_KEYS);
  const uint16_t count = R0EmitterDefinitionGetKeyCount(d);
  if (offset != R0_EMDEF_SIZE && !(offset == 0 && count == 0)) return false;
  return KeysEnd(d) <= held;
}

static int Prepare(void* blob, uint32_t length, R0GrObject* drawObject) {
  if (!blob || length < kHead) return RS_BLOB_BAD;
  RsBlobHeader* head = static_cast<RsBlobHeader*>(blob);
  if (head->type != RS_BLOB_EMITTER) return RS_BLOB_BAD;
  // A second pass would take the stored key pointer for an offset, so a prepared blob is left
  // alone, and a draw object passed with it is not stored.
  if (head->prepared) return 1;
  const uint32_t held = Held(blob, length);
  R0EmitterDefinition* d = DefinitionIn(blob);
  // The size test comes first because KeysFit reads fields of the definition.
  if (held < R0_EMDEF_SIZE || !KeysFit(d, held)) return RS_BLOB_BAD;
  // The draw object's resource checks itself first and changes nothing
  // when it does not hold together.
  const uint32_t rest = held - KeysEnd(d);
  // The nested resource is looked at only when the caller brings no draw object. Fewer bytes than
  // a header after the keys count as no resource and are no error. It runs before the first write
  // to the definition, so that a refusal leaves the outer blob flat.
  if (!drawObject && rest >= kHead && R0GrObjectBlobPrepare(d->bytes + KeysEnd(d), rest) < 0) return RS_BLOB_BAD;
  // Read out before the next step stores a pointer in the same field.
  const uint32_t offset = R0EmitterDefinitionGet<uint32_t>(d, R0_EMDEF_KEYS);
  R0EmitterDefinitionPut<R0EmitterKey*>(d, R0_EMDEF_KEYS,
                                        offset ? reinterpret_cast<R0EmitterKey*>(d->bytes + offset) : nullptr);
  R0EmitterDefinitionPut<R0GrObject*>(d, R0_EMDEF_DRAW_OBJECT, drawObject);
  R0EmitterDefinitionPut<uint32_t>(d, R0_EMDEF_OWNER, 0);
  R0EmitterDefinitionPut<int16_t>(d, R0_EMDEF_SLOT, -1);
  if (drawObject) R0EmitterDefinitionSetUpDrawObject(d, drawObject);
  // Marked last, once the fields hold run-time values; from here on
  // R0EmitterDefinitionFromResource hands the definition out.
  head->prepared = 1;
  return 0;
}

int R0EmitterDefinitionPrepare(void* blob, uint32_t length) { return Prepare(blob, length, nullptr); }

int R0EmitterDefinitionPrepare(void* blob, uint32_t length, R0GrObject* drawObject) {
  return Prepare(blob, length, drawObject);
}

R0EmitterDefinition* R0EmitterDefinitionFromResource(void* blob) {
  const RsBlobHeader* head = static_cast<const RsBlobHeader*>(blob);
  // The null test must stay first, since the header is read right after it.
  if (!blob || head->type != RS_BLOB_EMITTER || !head->prepared) return nullptr;
  return DefinitionIn(blob);
}

void* R0EmitterDefinitionGetDrawObjectBlob(void* blob) {
  R0EmitterDefinition* d = R0EmitterDefinitionFromResource(blob);
  if (!d) return nullptr;
  const uint32_t size = static_cast<const RsBlobHeader*>(blob)->size;
  // The first test keeps the subtraction in the second from wrapping below 0. What is left must
  // hold at least a header before its bytes are looked at.
  if (size < KeysEnd(d) || size - KeysEnd(d) < kHead) return nullptr;
  uint8_t* drawBlob = d->bytes + KeysEnd(d);
  return drawBlob[0] == RS_BLOB_DRAW_OBJECT && drawBlob[2] ? drawBlob : nullptr;
}

// Draw-object set-up --------------------------------------------------------------

int R0EmitterDefinitionGetModelMaterial(R0GrObject* drawObject) {
  // Each link down to the first face is tested before it is followed; that one face's material
  // stands for the whole segment.
  if (!drawObject || !drawObject->entity || !drawObject->model) return -1;
  const PR_Object* model = drawObject->model;
  if (model->segmentCount < 1 || !model->segments || model->segments[0].faceCount < 1) return -1;
  return model->segments[0].faces[0].material;
}

void R0EmitterDefinitionSetUpDrawObject(R0EmitterDefinition* definition, R0GrObject* drawObject) {
  // Sprites have no model and need no set-up.
  if (!drawObject || !drawObject->model) return;
  R0GrObjectSetBlendType(drawObject, R0EmitterDefinitionGet<uint32_t>(definition, R0_EMDEF_BLEND_TYPE));
  // Without a material row the alpha step is skipped, and the blend type set above still holds.
  if (R0Material* material = R0MaterialGetRow(R0EmitterDefinitionGetModelMaterial(drawObject)))
    R0MaterialSetAlpha(material, 255);
}

// Files ---------------------------------------------------------------------------------

uint32_t R0EmitterDefinitionGetSize(const R0EmitterDefinition* definition) { return KeysEnd(definition); }

// The run-time fields are flattened in a copy, so the live definition keeps its pointers, count
// and slot and stays usable. The returned 570 leaves out the keys; the full length comes from
// R0EmitterDefinitionGetSize.
uint32_t R0EmitterDefinitionSerialize(const R0EmitterDefinition* definition, void* out) {
  R0EmitterDefinition flat = *definition;
  const R0EmitterKey* keys = R0EmitterDefinitionGetKeys(definition);
  // A definition without a key pointer is written with a count of 0, whatever its count field
  // says, so that the file never claims keys it does not hold.
  const uint16_t count = keys ? R0EmitterDefinitionGetKeyCount(definition) : 0;
  R0EmitterDefinitionPut<uint16_t>(&flat, R0_EMDEF_KEY_COUNT, count);
  R0EmitterDefinitionPut<uint32_t>(&flat, R0_EMDEF_KEYS, count ? uint32_t(R0_EMDEF_SIZE) : 0u);
  R0EmitterDefinitionPut<uint32_t>(&flat, R0_EMDEF_DRAW_OBJECT, 0);
  R0EmitterDefinitionPut<uint32_t>(&flat, R0_EMDEF_OWNER, 0);
  R0EmitterDefinitionPut<int16_t>(&flat, R0_EMDEF_SLOT, -1);
  uint8_t* bytes = static_cast<uint8_t*>(out);
  memcpy(bytes, flat.bytes, R0_EMDEF_SIZE);
  if (count) memcpy(bytes + R0_EMDEF_SIZE, keys, size_t(count) * kKeySize);
  return R0_EMDEF_SIZE;
}

// The definition and the key count it claims, checked against the file's size.
static bool ReadHead(FILE* file, R0EmitterDefinition* out, long* fileSize) {
  // The file's size is taken first, then the position goes back to the start. On success the file
  // stands right behind the definition, where R0EmitterDefinitionLoad goes on to read the keys.
  if (fseek(file, 0, SEEK_END) != 0) return false;
  *fileSize = ftell(file);
  if (*fileSize < long(R0_EMDEF_SIZE) || fseek(file, 0, SEEK_SET) != 0) return false;
  if (fread(out->bytes, 1, R0_EMDEF_SIZE, file) != R0_EMDEF_SIZE) return false;
  // A definition counting 3 keys needs a file of at least 618 bytes; more bytes than needed are
  // accepted.
  return uint32_t(*fileSize) >= KeysEnd(out);
}

// Overwrites whatever the file held in the fields that mean something only in memory, so that no
// stored pointer, count or slot is used.
static void SetRunTime(R0EmitterDefinition* d, R0EmitterKey* keys, R0GrObject* drawObject, uint32_t owner) {
  R0EmitterDefinitionPut<R0EmitterKey*>(d, R0_EMDEF_KEYS, keys);
  R0EmitterDefinitionPut<R0GrObject*>(d, R0_EMDEF_DRAW_OBJECT, drawObject);
  R0EmitterDefinitionPut<uint32_t>(d, R0_EMDEF_OWNER, owner);
  R0EmitterDefinitionPut<int16_t>(d, R0_EMDEF_SLOT, -1);
}

R0EmitterDefinition* R0EmitterDefinitionLoad(const char* path, R0GrObject* drawObject) {
  if (!drawObject || !path) return nullptr;
  FILE* file = fopen(path, "rb");
  if (!file) return nullptr;
  R0EmitterDefinition head;
  long fileSize = 0;
  uint8_t* block = nullptr;
  // One block takes the definition and its keys together, so that a single free in
  // R0EmitterDefinitionRelease returns both.
  if (ReadHead(file, &head, &fileSize)) block = static_cast<uint8_t*>(R0MemoryAlloc(KeysEnd(&head)));
  const uint32_t keyBytes = KeysEnd(&head) - R0_EMDEF_SIZE;
  // A short read of the keys drops the block; the file is closed below on either path.
  if (block && keyBytes && fread(block + R0_EMDEF_SIZE, 1, keyBytes, file) != keyBytes) {
    R0MemoryFree(block);
    block = nullptr;
  }
  fclose(file);
  if (!block) return nullptr;
  R0EmitterDefinition* d = reinterpret_cast<R0EmitterDefinition*>(block);
  memcpy(d->bytes, head.bytes, R0_EMDEF_SIZE);
  // Only the from-file bit is set: the reference count starts at 0, and the draw object stays the
  // caller's, as release destroys it only with the owning bit.
  SetRunTime(d, keyBytes ? reinterpret_cast<R0EmitterKey*>(block + R0_EMDEF_SIZE) : nullptr, drawObject,
             R0_EMDEF_FROM_FILE);
  return d;
}

int R0EmitterDefinitionRead(R0EmitterDefinition* definition, const char* path) {
  FILE* file = path ? fopen(path, "rb") : nullptr;
  if (!file) return 1;
  // Read into a local record first, so that a failed read leaves the caller's definition
  // untouched.
  R0EmitterDefinition read;
  long fileSize = 0;
  const bool whole = ReadHead(file, &read, &fileSize);
  fclose(file);
  if (!whole) return 1;
  R0EmitterDefinitionPut<uint16_t>(&read, R0_EMDEF_KEY_COUNT, 0);
  SetRunTime(&read, nullptr, nullptr, 0);
  *definition = read;
  return 0;
}

int R0EmitterDefinitionSave(const R0EmitterDefinition* definition, const char* path) {
  const uint32_t size = R0EmitterDefinitionGetSize(definition);
  uint8_t* bytes = static_cast<uint8_t*>(R0MemoryAlloc(size));
  // The file is opened only once the buffer exists, because opening for writing empties a file
  // already there.
  FILE* file = bytes && path ? fopen(path, "wb") : nullptr;
  bool written = false;
  if (file) {
    R0EmitterDefinitionSerialize(definition, bytes);
    // Without a key pointer the serialized form is the bare 570 bytes, though the size above may
    // still count keys.
    const uint32_t keys = R0EmitterDefinitionGetKeys(definition) ? size : R0_EMDEF_SIZE;
    written = fwrite(bytes, 1, keys, file) == keys;
    // The close stands on the left so that it runs even after a failed write; an error while
    // flushing also counts as a failure.
    written = fclose(file) == 0 && written;
  }
  R0MemoryFree(bytes);
  return written ? 0 : 1;
}

// References ---------------------------------------------------------------------------

void R0EmitterDefinitionRelease(R0EmitterDefinition* definition) {
  if (!definition) return;
  // Kept in a local, because the field is cleared below while its bits still decide what to free.
  const uint32_t owner = R0EmitterDefinitionGet<uint32_t>(definition, R0_EMDEF_OWNER);
  const uint32_t count = owner >> 16;
  if (count > 1) {
    // Takes one from the high half and leaves the owner bits alone: 0x00030001 becomes 0x00020001.
    R0EmitterDefinitionPut<uint32_t>(definition, R0_EMDEF_OWNER, owner - 0x10000);
    return;
  }
  // Reached with a count of 1 and also of 0, so a definition that was never referenced is torn
  // down by its first release.
  const int16_t slot = R0EmitterDefinitionGetSlot(definition);
  if (slot >= 0) R0EmitterSlotFree(slot);
  R0EmitterDefinitionPut<int16_t>(definition, R0_EMDEF_SLOT, -1);
  if (owner & R0_EMDEF_OWNS_DRAW_OBJECT) R0GrObjectDestroy(R0EmitterDefinitionGetDrawObject(definition));
  if (owner & R0_EMDEF_OWNS_DRAW_OBJECT) R0EmitterDefinitionPut<R0GrObject*>(definition, R0_EMDEF_DRAW_OBJECT, nullptr);
  R0EmitterDefinitionPut<uint32_t>(definition, R0_EMDEF_OWNER, 0);
  // Must come last, as the steps above still write to the definition. One inside a resource blob
  // or a caller's record lacks this bit, and its memory stays.
  if (owner & R0_EMDEF_FROM_FILE) R0MemoryFree(definition);  // its keys are in the same block
}
