// Entries of the engine's level, object-record, instance, group and interface forms,
// laid out for the archive builder: what tests, benchmarks and content use
// to describe levels and the world objects in them.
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
// An object record ("ObFm" entry): the header, the class's creation data and
// the handles.
ArcData ArcObjectRecord(uint16_t objectClass, uint32_t typeKey, const std::vector<ArcHandle>& handles = {});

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
