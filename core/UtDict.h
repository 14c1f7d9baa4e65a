// UtDict: the engine's dictionary, an ordered map from 32-bit key id to
// UtVariant, ascending by key id. It owns its values, and with them all
// that they hold.
#pragma once
#include "R0Memory.h"
#include "UtVariant.h"

#include <cstdint>
#include <map>

// A node-based map: values keep their addresses while other keys come and
// go, which records that point at their parents rely on.
using UtDictMap = std::map<uint32_t, UtVariant, std::less<uint32_t>,
                           R0MemoryAllocator<std::pair<const uint32_t, UtVariant>>>;

class UtDict : public UtDictMap {
public:
  UtDict() = default;
  UtDict(const UtDict& other);  // UtDictCopy
  UtDict& operator=(const UtDict& other);

  // Merges other's entries in: absent keys are added, keys of the same or an
  // empty type take other's value, keys of another type keep their own.
  void CopyEntries(const UtDict& other);

  // The tag under keyId, 0 when absent; never inserts.
  uint32_t GetType(uint32_t keyId) const;
};
