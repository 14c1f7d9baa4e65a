// Stands in until the graphics services exist: a preparation only marks
// its blob prepared, so that callers see the once-only behaviour.
#include "GrResourceBlobs.h"

#include "RsBlob.h"

static int MarkPrepared(void* blob) {
  RsBlobHeader* header = static_cast<RsBlobHeader*>(blob);
  if (header->prepared) return 1;
  header->prepared = 1;
  return 0;
}

int R0MaterialBlockPrepare(void* blob, uint32_t) { return MarkPrepared(blob); }
