// Object records and group member lists as archives hold them: their
// fix-ups, checked against the bytes held and converting once; the class
// defaults; and the built-in records the lookups hand out.
#include "ArchiveTestSupport.h"
#include "R0Hash.h"
#include "RsObjectRecords.h"
#include "RsResourceManager.h"

#include <cstring>

using namespace archivetest;
using blocktest::FromBig;

namespace {

// The bytes are copied out, so the offset needs no alignment. The caller must keep offset plus the
// size of T within the vector, as nothing here checks it.
template <typename T> T At(const Bytes& bytes, uint32_t offset) {
  T value;
  memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

// Hand-typed, big-endian: a draw object (class 2) with two handles, the
// second of them on demand; creation data from the class table.
Bytes DrawRecord() {
  // The sizes add up to 16 header bytes, 84 of creation data and two handles of 12, so 124 in all.
  // Offsets such as +76 count from the start of the creation data.
  Bytes record = Hex("0002 0007 0002 0001 11223344 00000000"  // class, word, handles, on demand, type key, flags
                     "0020 0004 00001000 00000001 FFFFFFFF FFFFFFFF 00000009"  // base: flags, priority, attributes, scripts, dictionary
                     "3F800000 40000000 40400000"                              // position 1, 2, 3
                     "3F800000 00000000 00000000 00000000"                     // orientation
                     "3F800000 3F800000 3F800000"                              // scale
                     "FFFFFFFF FFFFFFFF 0005 ABCD"                             // +64, +68, +72 and two bytes left alone
                     "00000001 0000002A"                                       // draw: +76, +80
                     "5472466D 80000003 00000000"                              // "TrFm" 0x80000003
                     "4D6C466D 20000007 00000000");                            // "MlFm" 0x20000007
  return record;
}

TEST(ObjectRecords, AnObjectRecordConvertsItsHeaderDataAndHandlesOnce) {
  Bytes record = DrawRecord();
  ASSERT_EQ(record.size(), 16u + 84 + 24);
  // The stored flags word is 0 before this call and reads 3 after it; that word is the field
  // called conversion below.
  ASSERT_EQ(RsObFmSwap(record.data(), FromBig(), uint32_t(record.size())), 0);
  const RsObjectRecord* header = reinterpret_cast<const RsObjectRecord*>(record.data());
  EXPECT_EQ(header->objectClass, 2);
  EXPECT_EQ(header->word, 7);
  EXPECT_EQ(header->handleCount, 2);
  EXPECT_EQ(header->onDemandCount, 1);
  EXPECT_EQ(header->typeKey, 0x11223344u);
  EXPECT_EQ(header->conversion, 3u);
  EXPECT_EQ(At<uint16_t>(record, 16 + 2), 4);
  EXPECT_EQ(At<uint32_t>(record, 16 + 4), 0x1000u);
  EXPECT_EQ(At<int32_t>(record, 16 + 20), 9);
  // Creation data starts at byte 16 and position at +24 within it, so +28 is the second
  // coordinate.
  EXPECT_EQ(At<float>(record, 16 + 28), 2.0f);
  EXPECT_EQ(At<uint16_t>(record, 16 + 72), 5);
  EXPECT_EQ(record[16 + 74], 0xAB);  // not converted
  EXPECT_EQ(At<uint32_t>(record, 16 + 80), 42u);
  // The handles lie behind the creation data, whose length depends on the class, so the class's
  // own interface has to find them: here at 16 + 84 = 100.
  RsObjectHandle* handles = RsGetObjResInt(2)->GetHandles(reinterpret_cast<RsObjectRecord*>(record.data()));
  ASSERT_NE(handles, nullptr);
  EXPECT_EQ(handles[0].formType, RsMakeFormType("TrFm"));
  EXPECT_EQ(handles[0].id, 0x80000003u);
  EXPECT_EQ(handles[1].formType, RsMakeFormType("MlFm"));
  EXPECT_EQ(handles[1].id, 0x20000007u);

  // A second swap of the same bytes would turn them back to big-endian. Equality therefore shows
  // that the conversion mark stops the second call.
  const Bytes once = record;
  EXPECT_EQ(RsObFmSwap(record.data(), FromBig(), uint32_t(record.size())), 0);
  EXPECT_EQ(record, once);
}

TEST(ObjectRecords, RecordsThatDoNotFitOrNameNoClassAreRefusedUnchanged) {
  const struct {
    const char* what;
    uint32_t at;
    uint16_t value;
    uint32_t cut;  // bytes taken off the end
    int result;
  } cases[] = {
      {"a class above 10", 0, 11, 0, -6},
      {"more handles than the record holds", 4, 3, 0, -3},
      {"creation data cut short", 0, 2, 24 + 1, -3},
      {"a larger class than the data held", 0, 3, 0, -3},
  };
  // The whole record is 124 bytes. Three handles would need 16 + 84 + 36 = 136. Cutting 25 bytes
  // leaves 99, one short of header and data. Class 3 has 116 bytes of data, which with the header
  // alone makes 132.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes record = DrawRecord();
    // The record is still unconverted, so the 16-bit value goes in high byte first.
    record[c.at] = uint8_t(c.value >> 8), record[c.at + 1] = uint8_t(c.value);
    record.resize(record.size() - c.cut);
    const Bytes before = record;
    EXPECT_EQ(RsObFmSwap(record.data(), FromBig(), uint32_t(record.size())), c.result);
    // A refusal must come before the first byte is turned; a half-converted record could be
    // neither used nor converted again.
    EXPECT_EQ(record, before);
  }
}

// Big-endian: two members, the first with class-0 creation data.
Bytes GroupList() {
  // A 12-byte head comes first, then members of 28 bytes. The first member, with flags 2, is
  // followed by 24 bytes of data; the second, with flags 9, has none although it names class 1.
  // The total is 92 bytes.
  return Hex("00000002 00000000 00000000"
             "80000005 0000 0002 00000064 0000ABCD 00000000 00000000 00000000"
             "0020 0003 00000000 FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF"
             "40000001 0001 0009 00000065 00000000 00000064 00000000 3F000000");
}

TEST(ObjectRecords, AGroupListConvertsItsMembersOnceAndRefusesMembersBeyondIt) {
  Bytes list = GroupList();
  ASSERT_EQ(RsGrFmSwap(list.data(), FromBig(), uint32_t(list.size())), 0);
  EXPECT_EQ(At<uint32_t>(list, 0), 2u);
  // The head's second word was stored as 0. Conversion leaves 7 there, where an object record gets
  // 3.
  EXPECT_EQ(At<uint32_t>(list, 4), 7u);
  const RsInstanceHeader* first = reinterpret_cast<const RsInstanceHeader*>(list.data() + 12);
  EXPECT_EQ(first->resourceId, 0x80000005u);
  EXPECT_EQ(first->instanceId, 100u);
  EXPECT_EQ(first->idKey, 0xABCDu);
  EXPECT_EQ(At<uint16_t>(list, 12 + 28 + 2), 3);  // the member's priority
  // Members vary in length, so the second one is reached only by stepping over the first one's
  // data: 12 + 28 + 24 = 64.
  const RsInstanceHeader* second = reinterpret_cast<const RsInstanceHeader*>(list.data() + 12 + 28 + 24);
  EXPECT_EQ(second->flags, 9);
  EXPECT_EQ(second->parentId, 100u);
  EXPECT_EQ(second->splinePosition, 0.5f);
  const Bytes once = list;
  EXPECT_EQ(RsGrFmSwap(list.data(), FromBig(), uint32_t(list.size())), 0);
  EXPECT_EQ(list, once);

  // The count stays 2 while the list shrinks from 92 bytes: to 91, where the second header lacks a
  // byte; to 63, where the first member's data lacks one; and to 12, where no member is left.
  for (uint32_t cut : {1u, 28u + 1, 28u + 24 + 28}) {
    Bytes shortList = GroupList();
    shortList.resize(shortList.size() - cut);
    const Bytes before = shortList;
    EXPECT_EQ(RsGrFmSwap(shortList.data(), FromBig(), uint32_t(shortList.size())), -3) << cut;
    EXPECT_EQ(shortList, before);
  }
  Bytes unknown = GroupList();
  unknown[12 + 5] = 12;  // creation data of class 12
  // An unknown class gives a different code here than in an object record, which answers -6.
  EXPECT_EQ(RsGrFmSwap(unknown.data(), FromBig(), uint32_t(unknown.size())), -3010);
}

TEST(ObjectRecords, EachClassWritesItsDefaults) {
  // Sized for the largest creation data, that of class 4.
  uint8_t data[156];
  struct Expected {
    uint16_t objectClass;
    uint16_t flags, priority;
    uint32_t at;  // one field of the class's own, and its value's bits
    uint32_t value;
  };
  const float one = 1.0f;
  uint32_t oneBits;
  memcpy(&oneBits, &one, 4);
  const Expected cases[] = {
      {0, 32, 4, 20, 0xFFFFFFFF}, {1, 32, 4, 36, oneBits},    {2, 32, 4, 76, 1},          {3, 32, 4, 96, oneBits},
      {4, 32, 0, 76, 0xFFFFFFFF}, {5, 32, 1, 76, 0},          {6, 33, 2, 80, 0xFFFFFFFF}, {7, 32, 4, 88, 0},
      {8, 32, 4, 64, 0xFFFFFFFF}, {9, 32, 4, 56, oneBits},    {10, 32, 4, 68, 0xFFFFFFFF},
  };
  for (const Expected& c : cases) {
    SCOPED_TRACE(c.objectClass);
    // The filler makes a field that was left unwritten show up as 0x5A bytes, and also serves to
    // detect writes past the end.
    memset(data, 0x5A, sizeof data);
    const RsObjResInt* objInt = RsGetObjResInt(c.objectClass);
    ASSERT_NE(objInt, nullptr);
    objInt->SetDefaults(data);
    uint16_t flags, priority;
    uint32_t value;
    memcpy(&flags, data, 2);
    memcpy(&priority, data + 2, 2);
    memcpy(&value, data + c.at, 4);
    EXPECT_EQ(flags, c.flags);
    EXPECT_EQ(priority, c.priority);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(objInt->GetRecordSize(), 16 + objInt->GetDataSize());
    // Data that fills the whole buffer has no byte behind it to look at.
    if (objInt->GetDataSize() < sizeof data) {
      EXPECT_EQ(data[objInt->GetDataSize()], 0x5A);  // nothing past the data
    }
  }
  EXPECT_EQ(RsGetObjResInt(11), nullptr);
}

TEST(ObjectRecords, TheBuiltInRecordsAreFoundOnlyAsObjectRecords) {
  ASSERT_EQ(RsResourceManager::Init(nullptr, 0, 0), 0);
  // Indexed by built-in number, which is not the class: number 2 is the camera record, of class 4.
  // The names below follow the same order.
  const uint16_t classes[] = {0, 1, 4, 7, 5, 8, 10};
  const char* names[] = {"RS_TYPE_BASE_OBJECT",  "RS_TYPE_POSITION_OBJECT", "RS_TYPE_CAMERA_OBJECT",
                         "RS_TYPE_SPHERE_OBJECT", "RS_TYPE_LIGHT_OBJECT",   "RS_TYPE_EMITTER_OBJECT",
                         "RS_TYPE_GROUP_OBJECT"};
  for (uint32_t i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    RsResourceHandle handle{RsMakeFormType("ObFm"), 0x40000000 | i, nullptr, 0};
    ASSERT_EQ(RsResourceManager::FindResource(&handle), 0);
    const RsObjectRecord* record = static_cast<const RsObjectRecord*>(handle.data);
    EXPECT_EQ(record->objectClass, classes[i]);
    EXPECT_EQ(record->handleCount, 0);
    // The key is the CRC of the name without its terminating zero.
    EXPECT_EQ(record->typeKey, R0HashCRC32(names[i], int32_t(strlen(names[i]))));
    // Built-in records carry the mark of a converted record from the start.
    EXPECT_EQ(record->conversion, 3u);
  }
  // Adding 1 to the record pointer steps over the header to the creation data.
  const uint8_t* camera = reinterpret_cast<const uint8_t*>(RsGetBuiltInObject(2) + 1);
  uint16_t flags;
  float farPlane;
  memcpy(&flags, camera, 2);
  memcpy(&farPlane, camera + 100, 4);
  EXPECT_EQ(flags, 0x400);
  EXPECT_EQ(farPlane, 10000.0f);
  EXPECT_EQ(camera[112], 1);
  const uint8_t* light = reinterpret_cast<const uint8_t*>(RsGetBuiltInObject(4) + 1);
  float values[3];
  memcpy(values, light + 80, 12);
  EXPECT_EQ(values[0], 0.2f);
  EXPECT_EQ(values[1], 1.6f);
  EXPECT_EQ(values[2], 1000.0f);

  // Number 7 is the first past the seven records. The second pair has a valid number but asks for
  // another form type.
  for (auto [type, id] : {std::pair<const char*, uint32_t>{"ObFm", 0x40000007}, {"TrFm", 0x40000002}}) {
    RsResourceHandle handle{RsCodeFromBytes(reinterpret_cast<const uint8_t*>(type)), id, nullptr, 0};
    EXPECT_EQ(RsResourceManager::FindResource(&handle), -3008) << type;
    EXPECT_EQ(handle.data, nullptr);
  }
}

}  // namespace
