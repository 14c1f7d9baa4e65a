// Level, object-record, instance, group and interface entries for the builder.
#include "ArcForms.h"

#include <algorithm>

ArcData ArcLevelEntry(uint32_t flags, const std::vector<std::string>& files) {
  ArcData data;
  data.U32(flags).U32(3).U32(0x11).U32(0x22).F32(0.5f).F32(0.25f).F32(0).F32(1).U32(uint32_t(files.size()));
  for (const std::string& name : files)
    data.U32(0x4).U32(0).U32(0).U32(uint32_t(name.size())).U32(256).U32(0).Text(name).Zeros(256 - uint32_t(name.size()));
  return data;
}

ArcChunk ArcLevelTable(std::vector<std::optional<ArcData>> entries, uint32_t pool) {
  ArcChunk form = ArcMakeTable("LvFm", false, pool, 0, std::move(entries));
  form.version = ArcVersion(2, 0);
  return form;
}

uint32_t ArcObjectDataSize(uint32_t objectClass) {
  static const uint32_t sizes[] = {24, 76, 84, 116, 156, 112, 104, 92, 80, 80, 80};
  return objectClass < 11 ? sizes[objectClass] : 0;
}

ArcData ArcObjectData(uint32_t objectClass, uint16_t priority, const std::array<float, 3>& position,
                      const std::array<int32_t, 3>& scripts, uint16_t flagWord, const ArcData& classFields) {
  ArcData data;
  data.U16(flagWord).U16(priority).U32(0);
  for (int32_t selector : scripts) data.U32(uint32_t(selector));
  data.U32(0xFFFFFFFF);  // no dictionary
  if (objectClass == 0 || objectClass > 10) return data.Zeros(ArcObjectDataSize(objectClass) - 24);
  data.Zeros(12).F32(1);
  for (float p : position) data.F32(p);
  data.F32(1).F32(1).F32(1).U32(0xFFFFFFFF).U32(0xFFFFFFFF);
  const uint32_t own = uint32_t(classFields.Render(false).size());
  const uint32_t room = ArcObjectDataSize(objectClass) - 72;
  return data.Append(classFields).Zeros(own < room ? room - own : 0);
}

ArcData ArcObjectRecord(uint16_t objectClass, uint32_t typeKey, const std::vector<ArcHandle>& handles) {
  ArcData data;
  data.U16(objectClass).U16(0).U16(uint32_t(handles.size())).U16(0).U32(typeKey).U32(0);
  data.Append(ArcObjectData(objectClass));
  for (const ArcHandle& handle : handles) data.Text(handle.type).U32(handle.id).U32(0);
  return data;
}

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
    uint32_t length = 28 + ((instance.flags & 2) ? ArcObjectDataSize(instance.dataClass) : 0);
    data.Text("INST").U32(length).Append(header(instance));
  }
  return data;
}

ArcData ArcGroupList(const std::vector<ArcInstance>& members) {
  ArcData data;
  data.U32(uint32_t(members.size())).U32(0).U32(0);
  for (const ArcInstance& member : members) data.Append(header(member));
  return data;
}

ArcData ArcInterfaceEntry() {
  enum : uint32_t { kItem = 0, kText = 1, kEdit = 2, kHasText = 0x10, kHasData = 0x2 };
  ArcData data;
  data.U32(3).U32(0).U32(0).U32(1).U32(0x5100).U32(640).U32(480).U32(uint32_t(-4)).U32(8);
  auto item = [&](uint16_t kind, uint32_t flags, uint32_t type) {
    data.U16(kind).U16(0).U32(0).U32(flags).U32(type).U32(2).U32(10).U32(20);
    data.U32(uint32_t(-1)).U32(8).U32(16).U32(1).F32(1).F32(1).F32(0).F32(1).F32(0).F32(0).F32(0).F32(1).U32(0);
    data.U32(0).U32(0).U32(0).U32(0);
  };
  item(kText, kHasText, 0x7001);
  data.U32(0);  // text slot
  data.U32(0).U32(0).U32(0).U32(5).U32(8).U32(0).Text("Score").Zeros(3);
  item(kEdit, 0, 0x7002);
  data.U32(2).U32(0);  // edit field, empty text slot
  data.U16(kItem).U16(0).U32(0).U32(0).U32(0x7003).U32(0).U32(0).U32(0);
  data.U32(0x80000009).U16(0).U16(kHasData).U32(44).U32(0).U32(0).U32(0).F32(0);  // its instance header
  data.U16(32).U16(4).U32(0).U32(uint32_t(-1)).U32(uint32_t(-1)).U32(uint32_t(-1)).U32(uint32_t(-1));
  return data;
}

static ArcData storedText(const std::string& text, bool utf16) {
  ArcData data;
  const uint32_t length = uint32_t(text.size()) * (utf16 ? 2 : 1);
  const uint32_t capacity = (length + 3) & ~3u;
  data.U32(0).U32(utf16 ? 3 : 0).U32(0).U32(length).U32(capacity).U32(0);
  for (char c : text) utf16 ? data.U16(uint8_t(c)) : data.U8(uint8_t(c));
  return data.Zeros(capacity - length);
}

ArcData ArcInterface(const ArcUi& ui) {
  ArcData data;
  data.U32(uint32_t(ui.items.size())).U32(0).U32(0);
  data.U32(ui.flags).U32(uint32_t(ui.type)).U32(ui.width).U32(ui.height).U32(uint32_t(ui.x)).U32(uint32_t(ui.y));
  for (const ArcUiItem& item : ui.items) {
    const bool hasText = item.kind != 0 && item.text.has_value();
    data.U16(item.kind).U16(0).U32(0).U32(item.flags | (hasText ? 0x10u : 0u)).U32(uint32_t(item.type));
    data.U32(uint32_t(item.priority)).U32(uint32_t(item.x)).U32(uint32_t(item.y));
    if (item.kind == 0) {
      data.Append(header(item.object));
      continue;
    }
    data.U32(uint32_t(item.fontId)).U32(item.fontWidth).U32(item.fontHeight).U32(item.fontStyle);
    for (float f : item.textColour) data.F32(f);
    for (float f : item.backgroundColour) data.F32(f);
    data.U32(item.textFlags);
    for (int32_t side : item.rect) data.U32(uint32_t(side));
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
  blob[4] = uint8_t(kNameBytes + 1), blob[5] = uint8_t((kNameBytes + 1) >> 8);
  const uint8_t record[] = {4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, uint8_t(face.size()), 0, 0, 0, 0, 1, 0, 0};
  std::copy(std::begin(record), std::end(record), blob.begin() + 8);
  std::copy(face.begin(), face.begin() + std::min<size_t>(face.size(), 255), blob.begin() + 8 + 24);
  blob[8 + kNameBytes] = charset;
  return ArcData().Raw(blob);
}
