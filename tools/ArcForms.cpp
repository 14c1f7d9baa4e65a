// Level, object-record, instance, group, interface, font, dictionary, table,
// id-map, sound and spline entries for the builder.
#include "ArcForms.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// An entry is a 36-byte head ending in the file count, then 280 bytes a file: a 24-byte string
// record and a 256-byte name buffer.
ArcData ArcLevelEntry(uint32_t flags, const std::vector<std::string>& files) {
  ArcData data;
  data.U32(flags).U32(3).U32(0x11).U32(0x22).F32(0.5f).F32(0.25f).F32(0).F32(1).U32(uint32_t(files.size()));
  // A name may have at most 256 characters, as the zeros after it fill the rest of the buffer.
  for (const std::string& name : files)
    data.U32(0x4).U32(0).U32(0).U32(uint32_t(name.size())).U32(256).U32(0).Text(name).Zeros(256 - uint32_t(name.size()));
  return data;
}

ArcChunk ArcLevelTable(std::vector<std::optional<ArcData>> entries, uint32_t pool) {
  ArcChunk form = ArcMakeTable("LvFm", false, pool, 0, std::move(entries));
  form.version = ArcVersion(2, 0);
  return form;
}

// The sizes cover the whole object data, including the 24 bytes that all classes share; a class
// above 10 gives 0.
uint32_t ArcObjectDataSize(uint32_t objectClass) {
  static const uint32_t sizes[] = {24, 76, 84, 116, 156, 112, 104, 92, 80, 80, 80};
  return objectClass < 11 ? sizes[objectClass] : 0;
}

// Builds object data in three parts: 24 shared bytes, 48 bytes of placement for classes 1 to 10,
// and the class's own fields, filled with zeros up to the size from ArcObjectDataSize.
ArcData ArcObjectData(uint32_t objectClass, uint16_t priority, const std::array<float, 3>& position,
                      const std::array<int32_t, 3>& scripts, uint16_t flagWord, const ArcData& classFields) {
  ArcData data;
  data.U16(flagWord).U16(priority).U32(0);
  for (int32_t selector : scripts) data.U32(uint32_t(selector));
  data.U32(0xFFFFFFFF);  // no dictionary
  // Class 0 has a size of 24, so nothing is added to the shared part.
  if (objectClass == 0 || objectClass > 10) return data.Zeros(ArcObjectDataSize(objectClass) - 24);
  data.Zeros(12).F32(1);
  for (float p : position) data.F32(p);
  data.F32(1).F32(1).F32(1).U32(0xFFFFFFFF).U32(0xFFFFFFFF);
  const uint32_t own = uint32_t(classFields.Render(false).size());
  // What the class leaves after 24 + 48 bytes: 4 for class 1 (76 - 72) and 84 for class 4 (156 -
  // 72). Longer classFields are not cut, so callers must keep within it.
  const uint32_t room = ArcObjectDataSize(objectClass) - 72;
  return data.Append(classFields).Zeros(own < room ? room - own : 0);
}

ArcData ArcObjectRecord(uint16_t objectClass, uint32_t typeKey, const std::vector<ArcHandle>& handles,
                        uint16_t flagWord, const ArcData& classFields) {
  ArcData data;
  // The third 16-bit number is the handle count, which tells how many 12-byte handles follow the
  // object data.
  data.U16(objectClass).U16(0).U16(uint32_t(handles.size())).U16(0).U32(typeKey).U32(0);
  data.Append(ArcObjectData(objectClass, 4, {}, {-1, -1, -1}, flagWord, classFields));
  // The type goes out as plain text without a length check, so it must have exactly four
  // characters to keep the handle at 12 bytes.
  for (const ArcHandle& handle : handles) data.Text(handle.type).U32(handle.id).U32(0);
  return data;
}

// The instance header shared by instance blocks, group lists and interface items: 28 bytes,
// followed by object data when flag bit 1 is set.
static ArcData header(const ArcInstance& instance) {
  ArcData data;
  data.U32(instance.resourceId).U16(instance.dataClass).U16(instance.flags).U32(instance.instanceId);
  data.U32(instance.idKey).U32(instance.parentId).U32(0).F32(0);
  if (instance.flags & 2) data.Append(ArcObjectData(instance.dataClass, instance.priority, instance.position, instance.scripts,
                                                 instance.flagWord, instance.classFields));
  return data;
}

ArcData ArcInstanceBlock(const std::vector<ArcInstance>& instances) {
  ArcData data;
  for (const ArcInstance& instance : instances) {
    // The length leaves out the tag and itself and must agree with what header writes: 28 + 156 =
    // 184 for class 4 with data.
    uint32_t length = 28 + ((instance.flags & 2) ? ArcObjectDataSize(instance.dataClass) : 0);
    data.Text("INST").U32(length).Append(header(instance));
  }
  return data;
}

ArcData ArcGroupList(const std::vector<ArcInstance>& members) {
  ArcData data;
  data.U32(uint32_t(members.size())).U32(0).U32(0);
  // Members carry no tag or length here, so where the next one starts follows from the flags and
  // class of the one before.
  for (const ArcInstance& member : members) data.Append(header(member));
  return data;
}

// A fixed sample with one item of each kind, text, edit and object, written field by field in the
// same layout that ArcInterface produces from a description.
ArcData ArcInterfaceEntry() {
  enum : uint32_t { kItem = 0, kText = 1, kEdit = 2, kHasText = 0x10, kHasData = 0x2 };
  ArcData data;
  data.U32(3).U32(0).U32(0).U32(1).U32(0x5100).U32(640).U32(480).U32(uint32_t(-4)).U32(8);
  // Writes the 96 bytes that text and edit items have in common; what follows depends on the kind
  // and on the text flag.
  auto item = [&](uint16_t kind, uint32_t flags, uint32_t type) {
    data.U16(kind).U16(0).U32(0).U32(flags).U32(type).U32(2).U32(10).U32(20);
    data.U32(uint32_t(-1)).U32(8).U32(16).U32(1).F32(1).F32(1).F32(0).F32(1).F32(0).F32(0).F32(0).F32(1).U32(0);
    data.U32(0).U32(0).U32(0).U32(0);
  };
  item(kText, kHasText, 0x7001);
  data.U32(0);  // text slot
  // The string record: length 5, capacity 8, then the text and 3 zeros to fill that capacity.
  data.U32(0).U32(0).U32(0).U32(5).U32(8).U32(0).Text("Score").Zeros(3);
  // Without the text flag no string record follows the slot.
  item(kEdit, 0, 0x7002);
  data.U32(2).U32(0);  // edit field, empty text slot
  data.U16(kItem).U16(0).U32(0).U32(0).U32(0x7003).U32(0).U32(0).U32(0);
  data.U32(0x80000009).U16(0).U16(kHasData).U32(44).U32(0).U32(0).U32(0).F32(0);  // its instance header
  // The object data of class 0, exactly 24 bytes, which the data flag in the header above
  // announces.
  data.U16(32).U16(4).U32(0).U32(uint32_t(-1)).U32(uint32_t(-1)).U32(uint32_t(-1)).U32(uint32_t(-1));
  return data;
}

static ArcData storedText(const std::string& text, bool utf16) {
  ArcData data;
  const uint32_t length = uint32_t(text.size()) * (utf16 ? 2 : 1);
  // Rounded up to a multiple of 4, counted in bytes: "Score" has length 5 and capacity 8, or 10
  // and 12 as UTF-16.
  const uint32_t capacity = (length + 3) & ~3u;
  data.U32(0).U32(utf16 ? 3 : 0).U32(0).U32(length).U32(capacity).U32(0);
  // The cast to uint8_t keeps a negative char from being sign-extended: byte 0xE9 becomes the unit
  // 0x00E9, not 0xFFE9.
  for (char c : text) utf16 ? data.U16(uint8_t(c)) : data.U8(uint8_t(c));
  return data.Zeros(capacity - length);
}

ArcData ArcInterface(const ArcUi& ui) {
  ArcData data;
  data.U32(uint32_t(ui.items.size())).U32(0).U32(0);
  data.U32(ui.flags).U32(uint32_t(ui.type)).U32(ui.width).U32(ui.height).U32(uint32_t(ui.x)).U32(uint32_t(ui.y));
  for (const ArcUiItem& item : ui.items) {
    // The text flag is derived from the presence of a text, so that flag and string record agree.
    // A text that is present but empty still gets its 24-byte record, with length 0.
    const bool hasText = item.kind != 0 && item.text.has_value();
    data.U16(item.kind).U16(0).U32(0).U32(item.flags | (hasText ? 0x10u : 0u)).U32(uint32_t(item.type));
    data.U32(uint32_t(item.priority)).U32(uint32_t(item.x)).U32(uint32_t(item.y));
    if (item.kind == 0) {
      data.Append(header(item.object));
      // An object item ends with its instance header; the font, colour and text fields belong to
      // the other kinds.
      continue;
    }
    data.U32(uint32_t(item.fontId)).U32(item.fontWidth).U32(item.fontHeight).U32(item.fontStyle);
    for (float f : item.textColour) data.F32(f);
    for (float f : item.backgroundColour) data.F32(f);
    data.U32(item.textFlags);
    for (int32_t side : item.rect) data.U32(uint32_t(side));
    // Edit items have one more word, which must come before the text slot.
    if (item.kind == 2) data.U32(uint32_t(item.state));
    data.U32(0);  // the text slot
    if (hasText) data.Append(storedText(*item.text, item.utf16));
  }
  return data;
}

ArcData ArcFontEntry(const std::string& face, uint8_t charset) {
  // A blob: kind and size, then a string record over a 256-byte buffer and the character set.
  const uint32_t kNameBytes = 280;
  ArcBytes blob(8 + kNameBytes + 1, 0);
  blob[0] = 15;
  // The size leaves out the first 8 bytes: 281 is 0x119, stored as 0x19 and 0x01. The blob is raw,
  // so it stays little-endian in either kind of form.
  blob[4] = uint8_t(kNameBytes + 1), blob[5] = uint8_t((kNameBytes + 1) >> 8);
  const uint8_t record[] = {4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, uint8_t(face.size()), 0, 0, 0, 0, 1, 0, 0};
  std::copy(std::begin(record), std::end(record), blob.begin() + 8);
  // At most 255 characters are copied, which leaves a zero at the end of the buffer.
  std::copy(face.begin(), face.begin() + std::min<size_t>(face.size(), 255), blob.begin() + 8 + 24);
  blob[8 + kNameBytes] = charset;
  return ArcData().Raw(blob);
}

// --- Dictionary, table and id-map blocks ----------------------------------

static ArcValue ofType(ArcValue::Type type) {
  ArcValue v;
  v.type = type;
  return v;
}
ArcValue ArcValue::U(uint32_t value) {
  ArcValue v = ofType(U32);
  v.bits = value;
  return v;
}
ArcValue ArcValue::S(int32_t value) {
  ArcValue v = ofType(S32);
  v.bits = uint32_t(value);
  return v;
}
ArcValue ArcValue::F(float value) {
  ArcValue v = ofType(F32);
  // Keeps the float's bit pattern, so numbers of the three 32-bit types can later be written alike
  // from bits.
  std::memcpy(&v.bits, &value, 4);
  return v;
}
ArcValue ArcValue::Text(const std::string& text, bool utf16) {
  ArcValue v = ofType(STRING);
  v.text = text;
  v.utf16 = utf16;
  return v;
}
ArcValue ArcValue::Vector(float x, float y, float z) {
  ArcValue v = ofType(VECTOR);
  v.vector = {x, y, z};
  return v;
}
ArcValue ArcValue::Dict(std::vector<ArcDictEntry> entries) {
  ArcValue v = ofType(DICT);
  v.entries = std::move(entries);
  return v;
}

// Measures by rendering; the byte order passed does not matter, since it changes no sizes.
static uint32_t sizeOf(const ArcData& data) { return uint32_t(data.Render(false).size()); }

// A 12-byte head whose order mark is a single byte and so reads the same in both orders. little
// sets just this mark; the numbers follow the form that holds the block, so the two must agree.
static ArcData blockHeader(uint32_t count, bool little) {
  return ArcData().U32(count).U32(0).U8(little ? 2 : 1).Zeros(3);
}

// A text's length in bytes, then its bytes (UTF-16 as 16-bit units, which
// follow the block's order) and the pad to 4.
static ArcData textBytes(const ArcValue& value) {
  // Used for the padding alone; dictValue and cellValue write the length themselves, ahead of
  // these bytes.
  const uint32_t length = uint32_t(value.text.size()) * (value.utf16 ? 2 : 1);
  ArcData data;
  for (char c : value.text) value.utf16 ? data.U16(uint8_t(c)) : data.U8(uint8_t(c));
  // The outer remainder turns a pad of 4 into 0: a length of 5 gets 3 zeros, a length of 8 none.
  return data.Zeros((4 - length % 4) % 4);
}

// Declared ahead because dictValue and dictEntries call each other for nested dictionaries.
static ArcData dictEntries(std::vector<ArcDictEntry> entries);

static ArcData dictValue(const ArcValue& value) {
  ArcData data;
  switch (value.type) {
    case ArcValue::STRING:
      return data.U32(uint32_t(value.text.size()) * (value.utf16 ? 2 : 1)).Append(textBytes(value));
    case ArcValue::VECTOR:
      return data.U32(3).F32(value.vector[0]).F32(value.vector[1]).F32(value.vector[2]);
    // A nested dictionary has its count and entries but no block header of its own.
    case ArcValue::DICT: return data.U32(uint32_t(value.entries.size())).Append(dictEntries(value.entries));
    default: return data.U32(value.bits);
  }
}

static ArcData dictEntries(std::vector<ArcDictEntry> entries) {
  // Sorts its own copy by key, at every nesting level; entries with equal keys keep the order they
  // were given in.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const ArcDictEntry& a, const ArcDictEntry& b) { return a.key < b.key; });
  ArcData data;
  for (const ArcDictEntry& entry : entries) {
    const ArcData value = dictValue(entry.value);
    const uint32_t encoding = entry.value.type == ArcValue::STRING && entry.value.utf16 ? 3 : 0;
    // The stored size is that of the whole value, with length word and padding: "Score" takes 4 +
    // 5 + 3 = 12.
    data.U32(entry.key).U32(entry.value.type).U32(encoding).U32(sizeOf(value)).Append(value);
  }
  return data;
}

ArcData ArcDictBlock(const std::vector<ArcDictEntry>& entries, bool little) {
  return blockHeader(uint32_t(entries.size()), little).Append(dictEntries(entries));
}

static ArcData cellValue(ArcValue::Type type, const ArcValue& value) {
  ArcData data;
  // The column's type decides the layout, not the cell's own, so cells should be made with the
  // type of their column.
  switch (type) {
    case ArcValue::STRING: {
      const uint32_t length = uint32_t(value.text.size()) * (value.utf16 ? 2 : 1);
      const ArcData text = textBytes(value);
      // The first word counts itself, the length, the encoding and the padded text: 12 + 8 = 20
      // for "Score".
      return data.U32(12 + sizeOf(text)).U32(length).U32(value.utf16 ? 3 : 0).Append(text);
    }
    case ArcValue::VECTOR: return data.F32(value.vector[0]).F32(value.vector[1]).F32(value.vector[2]);
    default: return data.U32(value.bits);
  }
}

ArcData ArcTableBlock(const std::vector<ArcColumn>& columns, bool little) {
  ArcData data = blockHeader(uint32_t(columns.size()), little);
  for (const ArcColumn& column : columns) {
    ArcData values;
    // The fallback goes before the cells and is not part of the cell count.
    if (column.fallback) values.Append(cellValue(column.type, *column.fallback));
    for (const ArcValue& cell : column.cells) values.Append(cellValue(column.type, cell));
    // The size covers this 16-byte head and the values but not the key behind them: a U32 column
    // with a fallback and 3 cells stores 16 + 16 = 32.
    data.U32(column.fallback ? 1 : 0).U32(column.type).U32(16 + sizeOf(values)).U32(uint32_t(column.cells.size()));
    data.Append(values).U32(column.key);
  }
  return data;
}

ArcData ArcIdBlock(std::vector<std::pair<uint32_t, uint32_t>> pairs, bool little) {
  std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  ArcData data = blockHeader(uint32_t(pairs.size()), little);
  for (const auto& [key, value] : pairs) data.U32(key).U32(value);
  return data;
}

// --- Sounds ---------------------------------------------------------------

// An animation controller in its flat form whose keys are (time,
// selector): the 72-byte head, the key offsets, then 16 bytes a key.
static ArcData keyTable(uint32_t kind, const std::vector<std::pair<uint32_t, uint32_t>>& events) {
  const uint32_t n = uint32_t(events.size());
  ArcData table;
  table.U32(kind).U16(0).U16(0).U32(0).U32(0);                // kind, index, key, flags
  table.F32(0).F32(0).F32(0).F32(0).U32(0xFFFFFFFF).U32(0);   // blend, start, end, time, position, step
  table.U32(0).U32(0).U16(0).U16(0).U32(0).F32(0);            // track set, owner, ownership, length, rate
  table.U32(0).U32(n).U32(n ? 72 : 0);                        // default key, key count, keys
  // Offsets count from the start of the table, past the head and the offsets themselves: with two
  // keys they are 80 and 96, and the table is 112 bytes long.
  for (uint32_t i = 0; i < n; ++i) table.U32(72 + 4 * n + 16 * i);
  for (const auto& [ms, selector] : events) table.U32(ms).U32(selector).U32(0).U32(0);
  return table;
}

ArcData ArcSoundEntry(const ArcSound& sound) {
  // Without events there is no table at all, not even an empty head, and the sound data follows
  // the description directly.
  const ArcBytes table = sound.events.empty() ? ArcBytes() : keyTable(0, sound.events).Render(false);
  const uint32_t tableSize = uint32_t(table.size()), dataSize = uint32_t(sound.data.size());
  ArcData description;  // always little-endian
  // Both offsets count from the start of this 28-byte description: one event makes a table of 72 +
  // 4 + 16 = 92 bytes, which puts the data at 120.
  description.U16(0).U16(0).U32(0xFFFFFFFF).U32(0).U32(tableSize).U32(28).U32(dataSize).U32(28 + tableSize);
  ArcData entry;
  entry.U32(sound.settingsId).U16(sound.defaultChannel).U16(sound.priority).U16(0).Zeros(2).U32(0).Zeros(4);
  return entry.Raw(description.Render(false)).Raw(table).Raw(sound.data);
}

ArcData ArcSoundSettingsEntry(const ArcSoundSettings& settings) {
  ArcData entry;
  entry.U16(uint16_t(settings.loopCount)).U16(settings.level).U16(settings.flags).U16(0);
  entry.F32(settings.minDistance).F32(settings.maxDistance);
  ArcData position;
  for (float p : settings.position) position.F32(p);
  // The position is rendered here as little-endian and added raw, while the numbers before it
  // follow the form's order.
  return entry.Raw(position.Render(false));
}

// --- Splines --------------------------------------------------------------

namespace {
using Point = std::array<float, 3>;
Point minus(const Point& a, const Point& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Point scaled(const Point& a, float s) { return {a[0] * s, a[1] * s, a[2] * s}; }
float lengthOf(const Point& a) { return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]); }
// Shortens a tangent longer than the chord to the chord's length and keeps its direction: length 4
// on a chord of 2 is scaled by 0.5.
Point cutToChord(const Point& tangent, float chord) {
  const float length = lengthOf(tangent);
  return length > chord && length > 0 ? scaled(tangent, chord / length) : tangent;
}
}  // namespace

ArcData ArcSplineBlob(const ArcSpline& spline) {
  const std::vector<Point>& p = spline.positions;
  const uint32_t n = uint32_t(p.size());
  const bool closed = spline.flags & 0x8;
  // Points beyond the given parameters count as 0.
  auto parameter = [&](uint32_t i) { return i < spline.parameters.size() ? spline.parameters[i] : 0.0f; };
  // Each point's tangent, then each segment's ends cut to its chord.
  std::vector<Point> tangent(n), in(n), out(n);
  // Half the way from the previous point to the next, wrapping at the ends; adding n before taking
  // 1 away keeps the unsigned index from going below 0.
  for (uint32_t i = 0; i < n; ++i) tangent[i] = scaled(minus(p[(i + 1) % n], p[(i + n - 1) % n]), 0.5f);
  // An open curve has no neighbour across its ends, so the wrapped values there are replaced by
  // half of the one adjoining chord.
  if (!closed && n > 1) {
    tangent[0] = scaled(minus(p[1], p[0]), 0.5f);
    tangent[n - 1] = scaled(minus(p[n - 1], p[n - 2]), 0.5f);
  }
  in = tangent;
  float chords = 0;
  // A closed curve has one more segment, from the last point back to the first. The test for n > 1
  // also keeps n - 1 from wrapping when there are no points.
  for (uint32_t s = 0; n > 1 && s < (closed ? n : n - 1); ++s) {
    const float chord = lengthOf(minus(p[(s + 1) % n], p[s]));
    chords += chord;
    out[s] = cutToChord(tangent[s], chord);
    // Both ends are cut from the original tangent, so a point between a short and a long segment
    // can differ in and out. In an open curve in[0] stays uncut and out[n - 1] stays zero.
    in[(s + 1) % n] = cutToChord(tangent[(s + 1) % n], chord);
  }
  const ArcBytes track = spline.keys.empty() ? ArcBytes() : keyTable(4, spline.keys).Render(false);
  // The track follows the 40-byte head and 16 + 36 bytes a point: with two points it starts at
  // 144.
  const uint32_t trackAt = track.empty() ? 0 : 40 + 52 * n;
  ArcData blob;
  // The stored size leaves out these first 8 bytes, hence 32 and not 40.
  blob.U8(10).U8(0).U8(0).U8(0).U32(32 + 52 * n + uint32_t(track.size()));
  blob.U32(spline.flags | 0x10).U32(n).F32(spline.length > 0 ? spline.length : chords).U32(0);
  blob.U32(40).F32(spline.speed).F32(0).U32(trackAt);
  for (uint32_t i = 0; i < n; ++i) {
    // The distance to the next parameter; the first point takes parameter 1 as it stands, and the
    // last goes back to parameter 0. Parameters 0, 1, 3 give 1, 2 and -3.
    const float span = i == 0 ? (n > 1 ? parameter(1) : 0) : i + 1 == n ? parameter(0) - parameter(i)
                                                                       : parameter(i + 1) - parameter(i);
    // Starts with the offset of the point's vectors, 72 and 108 for two points. A span near 0
    // stores 1 to avoid a division by zero.
    blob.U32(40 + 16 * n + 36 * i).U32(0).F32(parameter(i)).F32(std::fabs(span) < 0.00001f ? 1.0f : 1.0f / span);
  }
  for (uint32_t i = 0; i < n; ++i)
    for (const Point& v : {p[i], in[i], out[i]}) blob.F32(v[0]).F32(v[1]).F32(v[2]);
  // Rendered here, so the blob is little-endian whatever form it is put into.
  return ArcData().Raw(blob.Render(false)).Raw(track);
}
