// Content data and content item resources, read into stores.
#include "CMContentResource.h"

#include "RsDictRes.h"
#include "RsResourceManager.h"
#include "UtData.h"

// Fetches a resource by type and id and reads it into a caller's store through LoadStore, which
// both loaders share.
static constexpr RsFormType kContentData = RsMakeFormType("CPFm");
static constexpr RsFormType kContentItems = RsMakeFormType("CIFm");

static int LoadStore(RsFormType type, uint32_t id, UtData* data) {
  RsResourceHandle handle = {type, id, nullptr, 0};
  int result = RsResourceManager::GetResource(&handle);
  if (result < 0) return result;
  // Emptied only once the resource is at hand, so a failed lookup leaves the store as it was.
  data->Reset();
  result = RsDictResRead(handle.data, data->GetRecord(), handle.length);
  UtDataRelinkAfterRead(data);
  RsResourceManager::ReleaseResource(&handle);
  return result;
}

int CMLoadContentData(uint32_t id, UtData* data) { return LoadStore(kContentData, id, data); }

int CMLoadContentItemData(uint32_t id, UtData* data) { return LoadStore(kContentItems, id, data); }


