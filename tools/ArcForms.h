// Entries of the engine's level, object-record, instance, group, interface,
// font, dictionary, table, id-map, sound and spline forms, laid out for the
// archive builder: what tests, benchmarks and content use to describe levels
// and the world objects and data in them.
#pragma once
#include "ArcBuilder.h"

#include <array>
#include <string>
#include <vector>

// A level entry ("LvFm"): flags (bit 0 start, 1 global, 2 channels given,
// 3 background given), 3 channels, the graphics word 0x00000022_00000011,
// the colour (0.5, 0.25, 0, 1) and the files, each a 280-byte name record.
ArcData ArcLevelEntry(uint32_t flags, const std::vector<std::string>& files = {});
// The level table of a global archive: resident, first id 0, version 2.0.
ArcChunk ArcLevelTable(std::vector<std::optional<ArcData>> entries, uint32_t pool = 1);

// Bytes of a world-object class's creation data (0-10), 0 above.
uint32_t ArcObjectDataSize(uint32_t objectClass);
// Creation data of a class: zeros but for the flag word at +0, the
// priority, the script and dictionary ids (-1) and, for positioned classes,
// their placement at the position given (orientation quaternion (0, 0, 0,
// 1) at +24, position at +40, scale 1 at +52, sector and module parameter
// -1) and the class's own fields from +72 (a camera's viewport, a drawn
// object's blend type and channels, a light's kind and colour).
ArcData ArcObjectData(uint32_t objectClass, uint16_t priority = 4, const std::array<float, 3>& position = {},
                      const std::array<int32_t, 3>& scripts = {-1, -1, -1}, uint16_t flagWord = 0,
                      const ArcData& classFields = {});

struct ArcHandle {
  std::string type;  // four characters
  uint32_t id;
};
// An object record ("ObFm" entry): the header, the class's creation data
// (with that flag word and class fields) and the handles.
ArcData ArcObjectRecord(uint16_t objectClass, uint32_t typeKey, const std::vector<ArcHandle>& handles = {},
                        uint16_t flagWord = 0, const ArcData& classFields = {});

struct ArcInstance {
  uint32_t resourceId;
  uint32_t instanceId;
  uint16_t flags = 0;  // bit 0 attach to the parent, 1 creation data follows, 2 bone, 3 spline
  uint32_t parentId = 0;
  uint32_t idKey = 0;
  uint16_t dataClass = 0;  // with flag bit 1
  uint16_t priority = 4;   // of the creation data
  std::array<float, 3> position = {};  // of the creation data of a positioned class
  std::array<int32_t, 3> scripts = {-1, -1, -1};  // its init, delete and update script selectors
  uint16_t flagWord = 0;  // of the creation data
  ArcData classFields = {};  // of the creation data of a positioned class, from +72
};
// An instance block ("InFm"): one tagged record per instance.
ArcData ArcInstanceBlock(const std::vector<ArcInstance>& instances);
// A group member list ("GrFm" entry).
ArcData ArcGroupList(const std::vector<ArcInstance>& members);

// An interface ("IfFm" entry): a 640 x 480 interface of type 0x5100 holding
// a text item 0x7001 with the text "Score", an edit field 0x7002 with an
// empty text slot, and a plain item 0x7003 with creation data.
ArcData ArcInterfaceEntry();

// One item of an interface entry: kind 0 a plain item showing the world
// object of its instance header, 1 a text, 2 an edit field. Rectangles are
// top, bottom, left, right. A text is stored ANSI, or UTF-16 when asked.
struct ArcUiItem {
  uint16_t kind = 1;
  uint32_t flags = 3;  // bit 0 cursor-interactive, bit 1 visible; bit 4 is set for a text
  int32_t type = -1, priority = 0, x = 0, y = 0;
  int32_t fontId = -1;
  uint32_t fontWidth = 0, fontHeight = 0, fontStyle = 0;
  std::array<float, 4> textColour = {0, 0, 0, 1}, backgroundColour = {1, 1, 1, 1};
  uint32_t textFlags = 0;
  std::array<int32_t, 4> rect = {0, 15, 0, 63};
  int32_t state = 0;  // kind 2
  std::optional<std::string> text;
  bool utf16 = false;
  ArcInstance object = {};  // kind 0
};
struct ArcUi {
  uint32_t flags = 3;  // bit 0 cursor-interactive, bit 1 visible
  int32_t type = -1;
  uint32_t width = 640, height = 480;
  int32_t x = 0, y = 0;
  std::vector<ArcUiItem> items;
};
ArcData ArcInterface(const ArcUi& ui);
// A font entry ("FtFm"): the face name and character set.
ArcData ArcFontEntry(const std::string& face, uint8_t charset = 1);

// --- Dictionary, table and id-map blocks ("DtFm", "TbFm", "IdFm") ---------
// A block's numbers follow the form that holds it; its order byte must say
// the same, so little is the form's own choice ("RIFF" true, "FORM" false).

// A value of a dictionary entry or a table cell. Key ids are the CRC-32 key
// ids of the names.
struct ArcDictEntry;
struct ArcValue {
  enum Type : uint32_t { U32 = 2, S32 = 4, F32 = 6, STRING = 8, VECTOR = 10, DICT = 12 };
  Type type = U32;
  uint32_t bits = 0;  // U32, S32 and the bits of F32
  std::string text;   // STRING: bytes of ANSI text, or characters of UTF-16 text up to 0xFF
  bool utf16 = false;
  std::array<float, 3> vector = {};
  std::vector<ArcDictEntry> entries;  // DICT

  static ArcValue U(uint32_t value);
  static ArcValue S(int32_t value);
  static ArcValue F(float value);
  static ArcValue Text(const std::string& text, bool utf16 = false);
  static ArcValue Vector(float x, float y, float z);
  static ArcValue Dict(std::vector<ArcDictEntry> entries);
};
struct ArcDictEntry {
  uint32_t key;
  ArcValue value;
};
// A dictionary block: its entries in ascending order of key id.
ArcData ArcDictBlock(const std::vector<ArcDictEntry>& entries, bool little = false);

// A column of a table: its key, the type of its cells (U32 to VECTOR), the
// cells and an optional default value.
struct ArcColumn {
  uint32_t key;
  ArcValue::Type type = ArcValue::U32;
  std::vector<ArcValue> cells;
  std::optional<ArcValue> fallback;
};
// A table block: each column's block (head, default, cells) and its key.
ArcData ArcTableBlock(const std::vector<ArcColumn>& columns, bool little = false);

// A name-to-id block ("IdFm" single block, version 0.0): key ids and values,
// sorted by key id.
ArcData ArcIdBlock(std::vector<std::pair<uint32_t, uint32_t>> pairs, bool little = false);

// --- Sounds ("SnFm", "SsFm") -----------------------------------------------
// A sound resource: its record, then a description embedding the data (a
// sound file image, WAV or Ogg) behind an optional event table of
// (milliseconds, script selector) keys. The description and its table are
// little-endian in either archive.
struct ArcSound {
  uint32_t settingsId = 0xFFFFFFFF;  // the "SsFm" entry it plays with; none
  uint16_t defaultChannel = 0xFFFF;  // any
  uint16_t priority = 0;
  std::vector<uint8_t> data;
  std::vector<std::pair<uint32_t, uint32_t>> events;
};
ArcData ArcSoundEntry(const ArcSound& sound);
// Settings: loop count, level 0-255, flags (1 3D), the 3D distances and a
// position (stored as the machine has it, as the engine reads it).
struct ArcSoundSettings {
  int16_t loopCount = 0;
  uint16_t level = 255;
  uint16_t flags = 0;
  float minDistance = 1, maxDistance = 1e9f;
  std::array<float, 3> position = {};
};
ArcData ArcSoundSettingsEntry(const ArcSoundSettings& settings);

// --- Splines (blob type 10, in "TrFm" tables) -----------------------------
// A curve through the positions: open or closed (0x8), uniform (0x40, the
// parameters unused) or at the parameters given, oriented along itself
// (0x80); tangents as the engine computes them for its own curves. Length:
// as given, or the sum of the chords (a straight curve's arc length). Keys
// of the script track: (steps along the curve, 0 to 100000, ascending;
// script selector). Blobs are little-endian in either archive.
struct ArcSpline {
  uint32_t flags = 0x40;
  std::vector<std::array<float, 3>> positions;
  std::vector<float> parameters;  // one a point, without 0x40
  float length = 0;
  float speed = 1;
  std::vector<std::pair<uint32_t, uint32_t>> keys;
};
ArcData ArcSplineBlob(const ArcSpline& spline);
