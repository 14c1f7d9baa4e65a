// Stands in until the world subsystem exists: a preparation only marks its
// blob prepared, and a writer copies back the blob the tree or map lies in
// (8 bytes before it) as it was stored, unprepared.
#include "ClResourceBlobs.h"

#include "RsBlob.h"

#include <cstring>

static int MarkPrepared(void* blob) {
  RsBlobHeader* header = static_cast<RsBlobHeader*>(blob);
  if (header->prepared) return 1;
  header->prepared = 1;
  return 0;
}

int ClCollisionShapePrepare(void* blob, uint32_t) { return MarkPrepared(blob); }
int ClAabbTreePrepare(void* blob, uint32_t) { return MarkPrepared(blob); }
int R0EmitterDefinitionPrepare(void* blob, uint32_t) { return MarkPrepared(blob); }
int MpSplinePrepare(void* blob, uint32_t) { return MarkPrepared(blob); }
int ClGridMapPrepare(void* blob, uint32_t) { return MarkPrepared(blob); }
int R0AnimPrepare(void* blob, uint32_t) { return MarkPrepared(blob); }

static uint32_t WriteBack(const void* body, void* buffer, uint32_t bufferSize) {
  const RsBlobHeader* header = reinterpret_cast<const RsBlobHeader*>(static_cast<const uint8_t*>(body) - 8);
  uint32_t total = header->size + 8;
  if (!buffer) return total;
  if (bufferSize < total) return 0;
  memcpy(buffer, header, total);
  static_cast<RsBlobHeader*>(buffer)->prepared = 0;
  return total;
}

uint32_t ClAabbTreeWrite(const void* tree, void* buffer, uint32_t bufferSize, uint32_t) {
  return WriteBack(tree, buffer, bufferSize);
}

uint32_t ClGridMapWrite(const void* map, void* buffer, uint32_t bufferSize) { return WriteBack(map, buffer, bufferSize); }
