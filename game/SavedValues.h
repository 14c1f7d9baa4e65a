// The player's saved values as the screens read them back.
#pragma once
#include "UtVariant.h"

// A saved number, whether it was stored signed or unsigned (the flow saves
// the track and row unsigned); 0 for anything else.
inline long SavedLong(const UtVariant& value) {
  if (value.GetType() == UT_TYPE_ULONG) return long(value.GetU32());
  if (value.GetType() == UT_TYPE_SLONG) return value.GetS32();
  return 0;
}
