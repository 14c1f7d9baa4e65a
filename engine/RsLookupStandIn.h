// Stands in for the resource manager's lookups until the resource subsystem has them.
#pragma once
#include "RsFormRegistry.h"

#include <cstdint>

class UtString;

struct RsResourceHandle {
  RsFormType formType;
  uint32_t id;
  void* data;       // the entry found, null when none
  uint32_t length;  // bytes at data
};

class RsResourceManager {
public:
  static int LoadResourceFile(const UtString& path);  // from the resource location
  static int GetResource(RsResourceHandle* handle);    // 0, or -3008 when nothing is found
  static int ReleaseResource(RsResourceHandle* handle);
};
