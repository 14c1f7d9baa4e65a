// The lesson manager, its product packs and lesson packets. What is read
// from the lessons store is copied out and the store's files are put away
// again without being written: they are the shipped curriculum, and the
// store is opened read-only besides.
#include "LessonManager.h"

#include "BFStoreHeap.h"
#include "BFUser.h"
#include "CMContentItem.h"
#include "CMRecordField.h"
#include "ContentManager.h"
#include "LMLesson.h"
#include "R0Debug.h"
#include "TallyFacade.h"
#include "TallyAtoms.h"
#include "UtData.h"

// Keeps the user's place in the curriculum as a chain: current pack, current packet, current
// lesson. Initialize loads the store, builds the packs and restores the saved place; after that
// most calls are passed down the chain and give 0, null or false where a link is missing. Packs
// and packets copy their tables, so the files can be unloaded straight after reading. Packets and
// lessons are replaced whole, and a lesson connected to an activity blocks its own replacement.
// LessonManager::SetCurrentLesson is the step that saves the place.
static constexpr unsigned long kDisplayNameTextId = 0x80000064;
// Limits the search for the first pack, not the number of packs loaded.
static constexpr uint32_t kPackSearchLimit = 25;

static UtString Text(const char* text) { return UtString(text, R0_STRING_ANSI); }

// A table a record holds: a child container of that name, else a stored
// UtData among the record's own fields or in its row 0.
static UtData* NewTableCopy(UtData* store, UtDict* record, const char* name, uint32_t keyId) {
  // The caller owns the returned copy, which stays valid after the packet's file is unloaded. Null
  // means the record has no such table.
  if (UtDict* child = store->FindContainer(record, Text(name))) {
    UtData* copy = new UtData();
    if (copy) store->CopyContainer(child, *copy);
    return copy;
  }
  UtData* held = store->GetDataRef(record, keyId, -1);
  if (!held) held = store->GetDataRef(record, keyId, 0);
  return held ? new UtData(*held) : nullptr;
}

// LessonManager

LessonManager::LessonManager(TALLY* facade)
    : m_facade(facade), m_exactNameMode(1), m_store(nullptr), m_currentPack(nullptr), m_firstPackNumber(1) {}

// The packs work on their own copies of the tables, so the store can go first.
LessonManager::~LessonManager() {
  delete m_store;
  for (auto at = m_packs.begin(); !(at == m_packs.end()); at++) delete *at;
}

UtDict* LessonManager::FindNamedContainer(UtDict* parent, const UtString& id, bool dynamic, const char* suffix) {
  return CMFindNamedContainer(m_store, parent, id, dynamic, suffix, &m_exactNameMode);
}

UtDict* LessonManager::FindChild(UtDict* record, const UtString& name) {
  return m_store ? m_store->FindContainer(record, name) : nullptr;
}

// Returns the result of Load, -4 when something could not be allocated, or -1 for a repeated call,
// no packs or a place that cannot be set. The store is kept after a failure, so calling again on
// the same object gives -1.
int LessonManager::Initialize(uint32_t location, const UtString* subPath, const UtString& name,
                              uint32_t* masteryPercentage, UtString* appName) {
  if (m_store) return -1;
  m_store = new UtData();
  if (!m_store) return -4;
  int result = m_store->Load(location, subPath, name, true);
  if (result < 0) return result;

  *masteryPercentage = 80;
  UtDict* product = FindChild(nullptr, Text("Product"));
  if (UtDict* table = product ? FindChild(product, Text("tsProduct")) : nullptr) {
    unsigned long mastery;
    if (CMGetU32Field(m_store, table, ATOM_MasteryPercentage, 0, &mastery)) *masteryPercentage = uint32_t(mastery);
    if (UtString* productName = m_store->GetStringRef(table, ATOM_ProductName, 0)) *appName = *productName;
  }

  uint32_t first = 1;
  while (first <= kPackSearchLimit && !FindNamedContainer(nullptr, CMDecimalName(first), true)) ++first;
  if (first > kPackSearchLimit) {
    R0DebugPrintf("LessonManager::Initialize() - Could not find any product packs to load!\n");
    return -1;
  }
  m_firstPackNumber = first;
  // Loads the unbroken run of numbers from the first pack on. With packs 3, 4 and 6, first is 3,
  // packs 3 and 4 are loaded and the gap at 5 ends the loop.
  for (uint32_t number = first;; ++number) {
    UtDict* packRecord = FindNamedContainer(nullptr, CMDecimalName(number), true);
    if (!packRecord) break;
    LMProductPack* pack = new LMProductPack(this, packRecord);
    LMProductPack** slot = pack ? m_packs.AddNew() : nullptr;
    if (!slot) {
      delete pack;
      return -4;
    }
    *slot = pack;
  }
  // At least one pack exists here, because the search above found the container for the first
  // number.
  m_currentPack = *m_packs.begin();
  if (!RestoreState()) {
    R0DebugPrintf("LessonManager::Initialize() - Could not set lesson manager state!\n");
    return -1;
  }
  return result;
}

LMProductPack* LessonManager::FindProductPack(int32_t packNumber) {
  if (packNumber == -1) return m_currentPack;
  for (auto at = m_packs.begin(); !(at == m_packs.end()); at++)
    if ((*at)->GetPackNumber() == uint32_t(packNumber)) return *at;
  return nullptr;
}

uint32_t LessonManager::GetNumProductPacks() const {
  uint32_t count = 0;
  for (auto at = m_packs.begin(); !(at == m_packs.end()); at++) ++count;
  return count;
}

// Choosing the pack already current changes nothing and keeps its packet and lesson. The new place
// is not saved here.
bool LessonManager::SetCurrentProductPack(uint32_t packNumber) {
  if (m_currentPack && m_currentPack->GetPackNumber() == packNumber) return true;
  LMProductPack* pack = FindProductPack(int32_t(packNumber));
  if (!pack) return false;
  m_currentPack = pack;
  // Forced, so that the pack starts again at its first packet and lesson even if it was used
  // before. A connected lesson in that pack still prevents the reload.
  pack->SetCurrentLessonPacket(1, true);
  return true;
}

uint32_t LessonManager::GetCurrentProductPack() { return m_currentPack ? m_currentPack->GetPackNumber() : 0; }

uint32_t LessonManager::GetNumLessonPackets() {
  return m_currentPack && m_currentPack->GetLessonPackets() ? m_currentPack->GetLessonPackets()->GetRowCount(nullptr)
                                                            : 0;
}

bool LessonManager::SetCurrentLessonPacket(uint32_t packetNumber, bool force) {
  return m_currentPack && m_currentPack->SetCurrentLessonPacket(packetNumber, force);
}

LALessonPacket* LessonManager::CurrentPacket() { return m_currentPack ? m_currentPack->GetCurrentPacket() : nullptr; }

uint32_t LessonManager::GetCurrentLessonPacket() {
  LALessonPacket* packet = CurrentPacket();
  return packet ? packet->GetLessonPacketNumber() : 0;
}

uint32_t LessonManager::GetNumLessons() {
  LALessonPacket* packet = CurrentPacket();
  return packet ? packet->GetNumLessons() : 0;
}

bool LessonManager::SetCurrentLesson(uint32_t lesson) {
  LALessonPacket* packet = CurrentPacket();
  if (!packet || !packet->SetCurrentLesson(lesson)) return false;
  // The result is ignored on purpose of the return value: the lesson has changed even when the
  // place could not be saved.
  SaveState();
  return true;
}

LMLesson* LessonManager::GetCurrentLesson() {
  LALessonPacket* packet = CurrentPacket();
  return packet ? packet->GetCurrentLesson() : nullptr;
}

uint32_t LessonManager::GetLesson() {
  LMLesson* lesson = GetCurrentLesson();
  return lesson ? lesson->GetLessonNumber() : 0;
}

// On the last lesson, say 12 of 12, number 13 is refused and lesson 12 stays current; the second
// call then just saves the place again.
bool LessonManager::NextLesson() {
  uint32_t current = GetLesson();
  if (SetCurrentLesson(current + 1)) return true;
  SetCurrentLesson(current);
  return false;
}

// Makes a separate lesson that the caller must delete; the current one is untouched. Lesson
// numbers start at 1 and table rows at 0.
LMLesson* LessonManager::MakeLesson(uint32_t lesson) {
  LALessonPacket* packet = CurrentPacket();
  if (!packet || lesson < 1 || lesson > packet->GetNumLessons()) return nullptr;
  return new LMLesson(m_facade, packet->GetLessonTable(), long(lesson) - 1, packet->GetPacketKey());
}

bool LessonManager::IsLessonComplete(bool anyRound) {
  LMLesson* lesson = GetCurrentLesson();
  return lesson && lesson->IsComplete(anyRound);
}

bool LessonManager::IsLessonPacketComplete(uint32_t) {
  R0DebugPrintf("*TALLY: LessonPacketComplete NOT IMPLEMENTED YET!\n");
  return false;
}

// Texts of lesson and packet rows

static void StringOf(UtData* table, uint32_t keyId, uint32_t n, UtString* out) {
  *out = UtString();
  // out is emptied before this test, so a missing table, row or text gives an empty string. n
  // counts from 1.
  if (!table || n < 1) return;
  if (UtString* text = table->GetStringRef(nullptr, keyId, long(n) - 1)) *out = *text;
}

// The text of the display-name item a row names.
static void ItemTextOf(UtData* table, uint32_t itemKey, uint32_t n, UtString* out) {
  UtData* name = table->GetDataRef(nullptr, itemKey, long(n) - 1);
  unsigned long id;
  if (!name || !CMGetU32Field(name, nullptr, ATOM_ContentItemID, 0, &id)) return;
  UtData item;
  if (!CMResolveContentItem(uint32_t(id), &item, nullptr, 0, false)) return;
  if (UtString* text = item.GetStringRef(nullptr, ATOM_Text, 0)) *out = *text;
}

static void DisplayName(UtData* table, uint32_t textKey, uint32_t itemKey, uint32_t n, UtString* out) {
  StringOf(table, textKey, n, out);
  // The row's plain text wins; the content item is looked up only when that text is empty.
  // ItemTextOf relies on the table and n being checked here.
  if (!table || n < 1 || out->GetByteLength()) return;
  ItemTextOf(table, itemKey, n, out);
}

static void DisplayNameContent(UtData* table, uint32_t textKey, uint32_t itemKey, uint32_t n, UtData* out) {
  // Number 0 leaves out as it was; from here on it is cleared first.
  if (n < 1) return;
  out->Reset();
  UtString text;
  StringOf(table, textKey, n, &text);
  if (text.GetByteLength()) {
    out->SetValue(nullptr, ATOM_Text, UtVariant(text), 0);
    // A plain text is handed out in the shape of a content item, with a fixed id in the field
    // where an item has its own.
    out->SetValue(nullptr, ATOM_ContentItemID, UtVariant(kDisplayNameTextId), 0);
    return;
  }
  UtData* name = table ? table->GetDataRef(nullptr, itemKey, long(n) - 1) : nullptr;
  if (!name) return;
  *out = *name;
  unsigned long id;
  // Resolved in the caller's copy, not in the lesson or packet table.
  if (CMGetU32Field(out, nullptr, ATOM_ContentItemID, 0, &id)) CMResolveContentItem(uint32_t(id), out, nullptr, 0, true);
}

void LessonManager::GetLessonName(uint32_t lesson, UtString* out) {
  LALessonPacket* packet = CurrentPacket();
  StringOf(packet ? packet->GetLessonTable() : nullptr, ATOM_LessonName, lesson, out);
}

void LessonManager::GetLessonDisplayName(uint32_t lesson, UtString* out) {
  LALessonPacket* packet = CurrentPacket();
  DisplayName(packet ? packet->GetLessonTable() : nullptr, ATOM_LessonDisplayName, ATOM_tsDisplayName, lesson, out);
}

void LessonManager::GetLessonDisplayNameContent(uint32_t lesson, UtData* out) {
  LALessonPacket* packet = CurrentPacket();
  DisplayNameContent(packet ? packet->GetLessonTable() : nullptr, ATOM_LessonDisplayName, ATOM_tsDisplayName, lesson,
                     out);
}

static UtData* PacketTable(LMProductPack* pack) { return pack ? pack->GetLessonPackets() : nullptr; }

void LessonManager::GetLessonPacketDescription(uint32_t packet, UtString* out) {
  StringOf(PacketTable(m_currentPack), ATOM_Description, packet, out);
}

void LessonManager::GetLessonPacketDisplayName(uint32_t packet, UtString* out) {
  DisplayName(PacketTable(m_currentPack), ATOM_DisplayName, ATOM_tsLPDisplayName, packet, out);
}

void LessonManager::GetLessonPacketDisplayNameContent(uint32_t packet, UtData* out) {
  DisplayNameContent(PacketTable(m_currentPack), ATOM_DisplayName, ATOM_tsLPDisplayName, packet, out);
}

uint32_t LessonManager::GetLessonPacketType(uint32_t packet) {
  UtData* table = PacketTable(m_currentPack);
  return table && packet >= 1 ? uint32_t(CMU32FieldOrZero(table, nullptr, ATOM_LessonPacketType, long(packet) - 1)) : 0;
}

void LessonManager::GetPacketInfo(UtData* out) {
  out->Reset();
  LALessonPacket* packet = CurrentPacket();
  if (!packet || !packet->GetPacketInfo()) return;
  *out = *packet->GetPacketInfo();
  // The parameters are resolved in the copy; the packet's own table stays as read.
  CMResolveParameterRows(out);
}

// The user's place

UtDict* LessonManager::StateRecord() {
  BFUser* user = m_facade->GetCurrentUser();
  if (!user) return nullptr;
  // The application's name is part of the key, so the same user has a separate place per
  // application.
  UtString lessons = Text("Lessons:");
  UtStrFixed<256> appName;
  m_facade->GetAppName(&appName);
  lessons.AppendRecord(appName.GetRecord());
  UtString state = Text("State");
  return user->GetContainer("Curriculum", &lessons, nullptr, &state);
}

bool LessonManager::RestoreState() {
  unsigned long pack = m_firstPackNumber, packet = 1, lesson = 1;
  if (UtDict* state = StateRecord()) {
    UtData* store = m_facade->GetCurrentUser()->GetStore();
    // The lesson is read only when both pack and packet were found, since its number belongs to
    // that packet.
    if (CMGetU32Field(store, state, ATOM_ProductPack, -1, &pack) &&
        CMGetU32Field(store, state, ATOM_LessonPacket, -1, &packet))
      CMGetU32Field(store, state, ATOM_Lesson, -1, &lesson);
  }
  // The order matters: choosing a pack selects its packet 1, and loading a packet selects its
  // lesson 1, so the saved lesson must come last. Without force, a packet the pack has already
  // loaded is reused. A number that cannot be selected fails the restore, and Initialize then
  // returns -1.
  if (!SetCurrentProductPack(uint32_t(pack)) || !SetCurrentLessonPacket(uint32_t(packet), false)) return false;
  return SetCurrentLesson(uint32_t(lesson));
}

bool LessonManager::SaveState() {
  BFUser* user = m_facade->GetCurrentUser();
  // The place is written only to a user opened exclusively; otherwise false is returned and
  // nothing is touched.
  if (!user || user->GetOpenMode() != BF_OPEN_EXCLUSIVE) return false;
  // Lasts to the end of the method, so it covers the lookup of the state record and the writes
  // below.
  BFStoreHeapScope heap;
  UtDict* state = StateRecord();
  if (!state) return false;
  UtData* store = user->GetStore();
  const std::pair<uint32_t, unsigned long> values[] = {{ATOM_ProductPack, GetCurrentProductPack()},
                                                        {ATOM_LessonPacket, GetCurrentLessonPacket()},
                                                        {ATOM_Lesson, GetLesson()}};
  for (const auto& [key, value] : values)
    if (store->SetValue(state, key, UtVariant(value), -1) < 0) return false;
  // Reached only when all three values were stored; a failed write returns before the user is
  // marked as changed.
  user->SetDirty();
  return true;
}

// LMProductPack

LMProductPack::LMProductPack(LessonManager* manager, UtDict* packRecord)
    : m_manager(manager), m_packNumber(0), m_activities(nullptr), m_lessonPackets(nullptr), m_currentPacket(nullptr) {
  UtData* store = manager->GetStore();
  if (UtDict* activities = manager->FindChild(packRecord, Text("Activities"))) {
    if (UtDict* table = manager->FindChild(activities, Text("tsActivities"))) {
      m_activities = new UtData();
      if (m_activities) store->CopyContainer(table, *m_activities);
    }
    // The table was copied above; pointers into this container must not be used from here on.
    store->UnloadContainer(packRecord, Text("Activities"), false);
  }
  if (UtDict* packets = manager->FindChild(packRecord, Text("LessonPackets"))) {
    if (UtDict* table = manager->FindChild(packets, Text("tsProductPack"))) {
      // This number, not the container's name, identifies the pack, yet SetCurrentLessonPacket
      // looks for a container named by it, so the two must agree. It has to be set before the
      // first packet is loaded below.
      m_packNumber = uint32_t(CMU32FieldOrZero(store, table, ATOM_PackNumber, 0));
      if (UtData* rows = store->GetDataRef(table, ATOM_tsLessonPacket, 0)) {
        m_lessonPackets = new UtData(*rows);
        // The result is not checked: a pack whose first packet cannot be loaded has no current
        // packet, and the manager's getters then return 0 or null.
        SetCurrentLessonPacket(1, false);
      }
    }
    store->UnloadContainer(packRecord, Text("LessonPackets"), false);
  }
}

LMProductPack::~LMProductPack() {
  delete m_currentPacket;
  delete m_activities;
  delete m_lessonPackets;
}

// A packet whose lesson is connected to an activity is kept: the
// connection points at that lesson.
bool LMProductPack::SetCurrentLessonPacket(uint32_t packetNumber, bool force) {
  bool isCurrent = m_currentPacket && m_currentPacket->GetLessonPacketNumber() == packetNumber;
  if (!force && isCurrent) return true;
  LMLesson* lesson = m_currentPacket ? m_currentPacket->GetCurrentLesson() : nullptr;
  if (lesson && lesson->IsConnected()) {
    R0DebugPrintf("*TALLY: LMProductPack::SetCurrentLessonPacket() - the current lesson is connected\n");
    // With force, true here means that the packet is the wanted one, not that it was loaded again.
    return isCurrent;
  }
  UtData* store = m_manager->GetStore();
  LALessonPacket* made = nullptr;
  UtDict* pack = m_manager->FindNamedContainer(nullptr, CMDecimalName(m_packNumber), true);
  UtDict* file = pack ? m_manager->FindNamedContainer(pack, CMDecimalName(packetNumber), false) : nullptr;
  if (file) {
    if (UtDict* record = m_manager->FindChild(file, Text("tsLessonPacket")))
      made = new LALessonPacket(m_manager->GetFacade(), store, record, m_packNumber);
    // The packet holds copies by now, so its file can go. The name is taken from the container
    // before that container is unloaded.
    UtString name;
    store->UnloadContainer(pack, store->GetName(file, name), false);
  }
  if (!made) return isCurrent;
  // A packet without lessons is refused, and the previous packet stays current.
  if (!made->GetNumLessons()) {
    delete made;
    return false;
  }
  // The old packet is deleted only now that a usable new one exists, so the failures above leave
  // it in place.
  delete m_currentPacket;
  m_currentPacket = made;
  made->SetCurrentLesson(1);
  return true;
}

// LALessonPacket

LALessonPacket::LALessonPacket(TALLY* facade, UtData* store, UtDict* packetRecord, uint32_t packNumber)
    : m_facade(facade), m_lessons(nullptr), m_packetNumber(0), m_numLessons(0), m_packetInfo(nullptr),
      m_currentLesson(nullptr) {
  unsigned long number;
  // The number may be stored among the record's own fields or in its row 0; the own field is tried
  // first.
  if (!CMGetU32Field(store, packetRecord, ATOM_LessonPacketNumber, -1, &number))
    number = CMU32FieldOrZero(store, packetRecord, ATOM_LessonPacketNumber, 0);
  m_packetNumber = uint32_t(number);
  // Pack 2 and packet 5 give the key "2:5", which is passed to the packet's lessons.
  m_packetKey.AssignULong(packNumber);
  m_packetKey.AppendText(":");
  m_packetKey.AppendULong(m_packetNumber);
  m_packetInfo = NewTableCopy(store, packetRecord, "tsPacketInfo", ATOM_tsPacketInfo);
  m_lessons = NewTableCopy(store, packetRecord, "tslsLesson", ATOM_tslsLesson);
  // m_numLessons stays 0 here, which makes SetCurrentLessonPacket discard this packet.
  if (!m_lessons) {
    R0DebugPrintf("*TALLY: LALessonPacket() - empty lesson table!");
    return;
  }
  m_numLessons = m_lessons->GetRowCount(nullptr);
  // Must come last, as it uses the lesson table, the count and the packet key.
  SetCurrentLesson(1);
}

LALessonPacket::~LALessonPacket() {
  delete m_currentLesson;
  delete m_lessons;
  delete m_packetInfo;
}

bool LALessonPacket::SetCurrentLesson(uint32_t lesson) {
  // Keeps the same lesson object, with its round log and open skill records. The test uses the
  // LessonNumber field while the row below is the number less 1, so row 0 has to hold lesson 1,
  // row 1 lesson 2 and so on.
  if (m_currentLesson && m_currentLesson->GetLessonNumber() == lesson) return true;
  if (lesson < 1 || lesson > m_numLessons) return false;
  // A connected lesson is in use by an activity, so replacing it would delete an object still
  // being pointed at.
  if (m_currentLesson && m_currentLesson->IsConnected()) {
    R0DebugPrintf("*TALLY: LALessonPacket::SetCurrentLesson() - the current lesson is connected\n");
    return false;
  }
  LMLesson* made = new LMLesson(m_facade, m_lessons, long(lesson) - 1, m_packetKey);
  if (!made) return false;
  delete m_currentLesson;
  m_currentLesson = made;
  return true;
}
