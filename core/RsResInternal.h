// Internal to the block code: the one walk over dictionary entries and
// table columns that checks a block against the bytes it holds and converts
// it in place, and the inner readers, which read only blocks so checked.
#pragma once
#include "RsTableRes.h"
#include "UtEndian.h"
#include "UtTable.h"

#include <cstdint>
#include <cstring>

class UtDict;

// Nesting deeper than this is refused: no block from outside may exhaust the
// stack of the walk, of the readers or of the objects they build.
constexpr uint32_t RS_RES_MAX_DEPTH = 64;

// Brings a dictionary block (columns false) or a table block (columns true)
// of length bytes to native order: checked whole first, then converted, so
// that a block that does not hold together is refused unchanged.
int RsResSwapBlock(void* block, const UtEndian* converter, uint32_t length, bool columns);

// True when a native block's body holds together within length bytes.
bool RsResCheckNative(const void* block, uint32_t length, bool columns);

// The inner readers, used by RsDictResRead and RsTableResRead and for every
// nested value. They read only what RsResCheckNative has passed, and each
// gives the bytes it consumed.
uint32_t RsDictResReadEntries(const uint8_t* entries, uint32_t count, UtDict* dict);
uint32_t RsTableResReadColumns(const uint8_t* columns, uint32_t count, UtTable* table);

// One column reader per column class: fills an empty column (or an element
// array) from the values behind a column head; the bytes after the head.
uint32_t RsTableArrayResReadU32(const uint8_t* values, const RsTableArrayResHeader* header,
                                UtTable::TypedArray<unsigned long>* column);
uint32_t RsTableArrayResReadS32(const uint8_t* values, const RsTableArrayResHeader* header,
                                UtTable::TypedArray<long>* column);
uint32_t RsTableArrayResReadF32(const uint8_t* values, const RsTableArrayResHeader* header,
                                UtTable::TypedArray<float>* column);
uint32_t RsTableArrayResReadString(const uint8_t* values, const RsTableArrayResHeader* header,
                                   UtTable::TypedArray<UtString>* column);
uint32_t RsTableArrayResReadVector(const uint8_t* values, const RsTableArrayResHeader* header,
                                   UtTable::TypedArray<UtVector3D>* column);
uint32_t RsTableArrayResReadDict(const uint8_t* values, const RsTableArrayResHeader* header,
                                 UtTable::TypedArray<UtDict>* column);
uint32_t RsTableArrayResReadTable(const uint8_t* values, const RsTableArrayResHeader* header,
                                  UtTable::TypedArray<UtTable>* column);
uint32_t RsTableArrayResReadData(const uint8_t* values, const RsTableArrayResHeader* header,
                                 UtTable::TypedArray<UtData>* column);
uint32_t RsTableArrayResReadU32Arrays(const uint8_t* values, const RsTableArrayResHeader* header,
                                      UtTable::TypedArray<UtTable::TypedArray<unsigned long>>* column);
uint32_t RsTableArrayResReadS32Arrays(const uint8_t* values, const RsTableArrayResHeader* header,
                                      UtTable::TypedArray<UtTable::TypedArray<long>>* column);
uint32_t RsTableArrayResReadF32Arrays(const uint8_t* values, const RsTableArrayResHeader* header,
                                      UtTable::TypedArray<UtTable::TypedArray<float>>* column);
uint32_t RsTableArrayResReadStringArrays(const uint8_t* values, const RsTableArrayResHeader* header,
                                         UtTable::TypedArray<UtTable::TypedArray<UtString>>* column);
uint32_t RsTableArrayResReadVectorArrays(const uint8_t* values, const RsTableArrayResHeader* header,
                                         UtTable::TypedArray<UtTable::TypedArray<UtVector3D>>* column);
uint32_t RsTableArrayResReadDictArrays(const uint8_t* values, const RsTableArrayResHeader* header,
                                       UtTable::TypedArray<UtTable::TypedArray<UtDict>>* column);
uint32_t RsTableArrayResReadTableArrays(const uint8_t* values, const RsTableArrayResHeader* header,
                                        UtTable::TypedArray<UtTable::TypedArray<UtTable>>* column);
uint32_t RsTableArrayResReadDataArrays(const uint8_t* values, const RsTableArrayResHeader* header,
                                       UtTable::TypedArray<UtTable::TypedArray<UtData>>* column);

// Writers' helpers: fields are written native, then converted where they lie
// (floats and 16-bit units as bytes, never loaded as numbers).
inline uint32_t RsResPadTo4(uint32_t n) { return (n + 3) & ~3u; }
inline void RsResPutWord(uint8_t* at, uint32_t value) { memcpy(at, &value, 4); }
inline void RsResConvertWord(const UtEndian* converter, uint8_t* at) {
  uint32_t value;
  memcpy(&value, at, 4);
  converter->ConvertUInt32(&value);
  memcpy(at, &value, 4);
}
inline void RsResConvertFloats(const UtEndian* converter, uint8_t* at, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) converter->ConvertFloat(reinterpret_cast<float*>(at + 4 * i));
}
inline void RsResConvertUnits(const UtEndian* converter, uint8_t* at, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) converter->ConvertUInt16(reinterpret_cast<uint16_t*>(at + 2 * i));
}

// The creators' frame: checks the converter's target order and allocates a
// block of 12 + bodySize bytes with its header zeroed and its order byte set;
// null (and *outSize 0 when asked) on failure. RsResEndBlock stores the count.
uint8_t* RsResBeginBlock(const UtEndian* converter, uint32_t bodySize, uint32_t* outSize);
void     RsResEndBlock(uint8_t* block, const UtEndian* converter, uint32_t count);
