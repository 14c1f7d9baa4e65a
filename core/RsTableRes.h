// Table blocks: the flat form of a UtTable in "TbFm" resources, table files
// and table values of dictionary blocks. Each column is a column block (a
// 16-byte head, an optional default value, the elements) followed by the
// column's key. Writers work in either byte order; RsTableResSwap brings a
// block to native order once, in place; the reader rebuilds a table.
//
// As with dictionary blocks, the fix-up and the reader take the number of
// bytes the caller holds and check the block against it first.
#pragma once
#include "RsResBlock.h"
#include "UtTable.h"

#include <cstddef>
#include <cstdint>

class UtEndian;

enum : uint32_t { RS_TABLE_ARRAY_HAS_DEFAULT = 0x1 };

struct RsTableArrayResHeader {
  uint32_t flags;         // RS_TABLE_ARRAY_HAS_DEFAULT: a default value precedes the elements
  uint32_t type;          // the column's UtVariant tag, 2 to 17
  uint32_t blockSize;     // bytes of the column block, this head included, the key after it not
  uint32_t elementCount;
};
static_assert(sizeof(RsTableArrayResHeader) == 16);
static_assert(offsetof(RsTableArrayResHeader, flags) == 0 && offsetof(RsTableArrayResHeader, type) == 4 &&
              offsetof(RsTableArrayResHeader, blockSize) == 8 &&
              offsetof(RsTableArrayResHeader, elementCount) == 12);

// Bytes of a column's block; 0 (traced) for a column of a type blocks lack.
uint32_t RsTableArrayResSize(const UtTable::Array* column);
// Writes the column block in the converter's target order: the bytes
// written, or 0 with *outError set for a column of a type blocks lack.
uint32_t RsTableArrayResFill(const UtTable::Array* column, const UtEndian* converter, void* destination,
                             bool* outError);
// Bytes of the columns and their keys, up to the first column that cannot
// be written.
uint32_t RsTableResSize(const UtTable* table);
// Writes the columns and keys; the bytes written, *outCount the columns.
uint32_t RsTableResFill(const UtTable* table, const UtEndian* converter, void* destination, uint32_t* outCount);
// As RsDictResCreate.
void* RsTableResCreate(const UtTable* table, const UtEndian* converter, uint32_t* outSize);

// As RsDictResSwap, for table blocks.
int RsTableResSwap(void* block, const UtEndian* converter, uint32_t length);

// Rebuilds table from a native block of length bytes (a table with columns
// is cleared first): 0, or -3010 when the block is not converted or does
// not hold together; the table is untouched then.
int RsTableResRead(const void* block, UtTable* table, uint32_t length);
