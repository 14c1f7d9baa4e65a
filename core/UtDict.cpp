// UtDict copying. Copies always go entry by entry through UtVariant
// assignment, so a key that already holds a value keeps that value's type.
#include "UtDict.h"

UtDict::UtDict(const UtDict& other) : UtDictMap() { CopyEntries(other); }

UtDict& UtDict::operator=(const UtDict& other) {
  if (this == &other) return *this;
  // Build the copy first and then take it over: other may live inside one
  // of our own values, and clearing first would destroy it mid-copy.
  UtDict copy(other);
  swap(copy);
  return *this;
}

void UtDict::CopyEntries(const UtDict& other) {
  if (this == &other) return;
  for (const auto& [keyId, value] : other) (*this)[keyId] = value;
}

uint32_t UtDict::GetType(uint32_t keyId) const {
  auto entry = find(keyId);
  return entry == end() ? UT_TYPE_NONE : entry->second.GetType();
}
