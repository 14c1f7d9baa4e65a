// The level form ("LvFm"): one entry per level with the archive files it
// needs and a few settings, and the string record it shares with the
// interface form. A level's id is the count of level entries converted
// before its own since start-up.
#pragma once
#include "R0String.h"

#include <cstddef>
#include <cstdint>

class UtEndian;

// A text inside a resource: the engine string record, whose reserved word
// marks a record already in native order, then capacity bytes of text.
struct RsStringRes {
  uint32_t flags;
  uint32_t encoding;
  uint32_t native;  // 1 once converted, 0 as written
  uint32_t length;
  uint32_t capacity;
  uint8_t* text;  // set to the bytes behind the record
};
static_assert(sizeof(RsStringRes) == 24 && sizeof(RsStringRes) == sizeof(R0String));
static_assert(offsetof(RsStringRes, length) == offsetof(R0String, length) &&
              offsetof(RsStringRes, text) == offsetof(R0String, data));

inline R0String* RsStringResRecord(RsStringRes* record) { return reinterpret_cast<R0String*>(record); }

// Converts a string record; reading (writing false) points it at its text.
// room is the number of bytes the form holds behind the record: a record
// whose length exceeds its capacity, or whose capacity exceeds the room, is
// refused unchanged with -3.
int RsStringResSwap(RsStringRes* record, const UtEndian* converter, bool writing, uint32_t room);

constexpr uint32_t RS_LEVEL_FILE_TEXT = 256;

struct RsLvFmFile {
  RsStringRes name;  // relative to the resource location
  uint8_t text[RS_LEVEL_FILE_TEXT];
};
static_assert(sizeof(RsLvFmFile) == 280);

struct RsLvFmEntry {
  uint32_t flags;  // RS_LEVEL_*
  uint32_t channelCount;
  uint32_t graphicsLow, graphicsHigh;
  float background[4];
  uint32_t fileCount;
  RsLvFmFile* Files() { return reinterpret_cast<RsLvFmFile*>(this + 1); }
};
static_assert(sizeof(RsLvFmEntry) == 36 && offsetof(RsLvFmEntry, fileCount) == 32);

enum : uint32_t {
  RS_LEVEL_START = 0x1,
  RS_LEVEL_GLOBAL = 0x2,
  RS_LEVEL_CHANNELS = 0x4,
  RS_LEVEL_BACKGROUND = 0x8,
  // Set in memory once the entry is in native order: the form has no flag
  // of its own, and a second conversion must neither swap it back nor give
  // its level a new id.
  RS_LEVEL_CONVERTED = 0x80000000,
};

// The "LvFm" fix-up: 0, or -3 for an entry whose file list or names do not
// fit its length bytes (nothing converted then).
int RsLvFmSwap(void* entry, const UtEndian* converter, uint32_t length);

uint16_t RsLevelFormsGetStartLevel();   // 0xFFFF when none
uint16_t RsLevelFormsGetGlobalLevel();  // 0xFFFF when none
// Counter, start and global level back to their start state.
void RsLevelFormsReset();

// True for a name that stays under the folder it is read from: not empty,
// no root, drive or stream (":"), and no ".." component.
bool RsIsPlainRelativePath(const R0String* path);
