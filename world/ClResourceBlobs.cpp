// Stand in until their parts of the world subsystem exist: each preparation
// only marks its blob prepared. Trees and grid maps have their own
// (ClAabbTreeBlob.cpp, ClGridMapBlob.cpp), as do collision shapes
// (ClCollisionShape.cpp), splines (MpSplineFlat.cpp) and animation tracks
// (R0AnimFlat.cpp).
#include "ClResourceBlobs.h"

#include "RsBlob.h"

static int MarkPrepared(void* blob) {
  RsBlobHeader* header = static_cast<RsBlobHeader*>(blob);
  if (header->prepared) return 1;
  header->prepared = 1;
  return 0;
}

int R0EmitterDefinitionPrepare(void* blob, uint32_t) { return MarkPrepared(blob); }
