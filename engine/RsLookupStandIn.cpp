// Stands in for the resource manager's lookups until the resource subsystem has them: no archive loads, nothing is found.
#include "RsLookupStandIn.h"

int RsResourceManager::LoadResourceFile(const UtString&) { return -3001; }

int RsResourceManager::GetResource(RsResourceHandle* handle) {
  handle->data = nullptr;
  handle->length = 0;
  return -3008;
}

int RsResourceManager::ReleaseResource(RsResourceHandle*) { return 0; }
