// Shuffled visiting orders stored in a record's own fields.
#include "GenShuffledOrder.h"

#include "GenRandom.h"
#include "TallyAtoms.h"
#include "UtData.h"

// Keeps a permutation and a position in a record's fields, so that a walk resumes where the last
// request left it. ShuffledOrderInit creates or re-arranges the order, ShuffledOrderNext moves the
// position, and ShuffledOrderCurrent turns it into a row number. No length is stored: the first
// missing key marks the end, both when counting and when stepping.
static bool GetLong(UtData* data, UtDict* record, uint32_t key, long* out) {
  long* value = data->GetS32Ref(record, key, -1);
  if (!value) return false;
  *out = *value;
  return true;
}

static void SetLong(UtData* data, UtDict* record, uint32_t key, long value) {
  data->SetValue(record, key, UtVariant(value), -1);
}

// The number of entries: keys 0, 1, 2 ... up to the first missing one.
static long EntryCount(UtData* data, UtDict* record) {
  long count = 0, value;
  while (GetLong(data, record, uint32_t(count), &value)) ++count;
  return count;
}

// Both values are read before either is written; equal positions leave the order as it was.
static void Swap(UtData* data, UtDict* record, long x, long y) {
  long first = 0, second = 0;
  GetLong(data, record, uint32_t(x), &first);
  GetLong(data, record, uint32_t(y), &second);
  SetLong(data, record, uint32_t(x), second);
  SetLong(data, record, uint32_t(y), first);
}

static void RandomSwaps(UtData* data, UtDict* record, long count, long swaps) {
  for (long i = 0; i < swaps; ++i) Swap(data, record, GenRandBelow(count), GenRandBelow(count));
}

bool ShuffledOrderInit(long count, UtData* data, UtDict* record, bool unique) {
  if (count <= 0 || !data) return false;
  long current;
  if (!GetLong(data, record, ATOM_CurrentIndex, &current)) {
    SetLong(data, record, ATOM_CurrentIndex, 0);
    for (long i = 0; i < count; ++i) SetLong(data, record, uint32_t(i), i);
    RandomSwaps(data, record, count, count);
    return true;
  }
  if (!unique) return false;
  // Steps first, so that the entry just visited counts as visited. After a wrap the position is 0,
  // and the moves and swaps below change nothing, as the step has already shuffled.
  ShuffledOrderNext(data, record);
  GetLong(data, record, ATOM_CurrentIndex, &current);
  // The entries not yet visited move to the front, then the order starts over.
  long stored = EntryCount(data, record);
  // With 5 entries a b c d e and position 3, d and e trade places with a and b, giving d e c a b.
  for (long i = current; i < stored; ++i) Swap(data, record, i, i - current);
  SetLong(data, record, ATOM_CurrentIndex, 0);
  if (stored > 0) RandomSwaps(data, record, stored, current - 1);
  return true;
}

void ShuffledOrderNext(UtData* data, UtDict* record) {
  if (!data) return;
  long position = -1, value;
  GetLong(data, record, ATOM_CurrentIndex, &position);
  long next = position + 1;
  if (!GetLong(data, record, uint32_t(next), &value)) {
    // The key after the last is missing, so next equals the number of entries: after position 7 of
    // 8, eight swaps mix keys 0 to 7 for the next round.
    if (position != -1 && next > 0) RandomSwaps(data, record, next, next);
    next = 0;
  }
  SetLong(data, record, ATOM_CurrentIndex, next);
}

long ShuffledOrderCurrent(UtData* data, UtDict* record) {
  long position = 0, row = 0;
  if (!data || !GetLong(data, record, ATOM_CurrentIndex, &position)) return 0;
  GetLong(data, record, uint32_t(position), &row);
  return row;
}
