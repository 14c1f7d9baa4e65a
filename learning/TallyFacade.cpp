// The facade's life: construction, configuration from the INI section
// "TALLY" and the caller's dictionary, the heap switch, teardown, options
// and record dates.
#include "TallyFacade.h"

#include "BFUserDatabase.h"
#include "ContentManager.h"
#include "DateIndex.h"
#include "R0Debug.h"
#include "R0Ini.h"
#include "R0Loc.h"
#include "TallyAtoms.h"
#include "GenText.h"
#include "LessonManager.h"
#include "UtData.h"
#include "UtDict.h"

// Brings the library's stores and managers up and down around one object. The constructor opens
// nothing; it clears the state and notes the heap current at that moment as the library's heap.
// Initialize settles the names and places, then opens content, user records and lessons, and
// Shutdown must run before it can be called again, even after a failure that left parts behind.
// Work that allocates runs inside a heap scope, whose switches are kept on a small stack and must
// be undone in matching pairs.
TALLY::TALLY()
    : m_contentData(nullptr), m_masteryPercentage(0), m_interventionEnabled(0), m_interventionFirst(0),
      m_interventionSecond(0), m_masteryHistory(0), m_skipMastered(0), m_writeLessonLog(0), m_heapStack(),
      m_heapDepth(0), m_libraryHeap(R0MemoryGetHeapID()), m_contentManager(nullptr), m_userDatabase(nullptr),
      m_lessonManager(nullptr), m_currentUser(nullptr), m_globalUser(nullptr), m_recordDate(0),
      m_replyBuffer(nullptr) {}

TALLY::~TALLY() {
  Shutdown();
  TallyHeapScope heap(this);
  m_connections.Clear();
}

// Calls may nest. A level beyond the array is still counted though its heap is not saved, so that
// the matching ResetMemoryPool calls stay in step.
void TALLY::SetMemoryPool() {
  R0HeapID current = R0MemoryGetHeapID();
  if (m_heapDepth < kHeapStackSize) m_heapStack[m_heapDepth] = current;
  ++m_heapDepth;
  if (current != m_libraryHeap) R0MemorySetHeapID(m_libraryHeap);
}

void TALLY::ResetMemoryPool() {
  if (m_heapDepth == 0) {
    R0DebugPrintf("*TALLY - BUG: memory pool could not be reset; unmatched memory pool set/reset!\n");
    return;
  }
  // Lowered first, because the depth then is the index that the matching SetMemoryPool wrote to.
  // Levels past the end of the array have nothing to restore.
  --m_heapDepth;
  if (m_heapDepth >= kHeapStackSize) return;
  R0HeapID saved = m_heapStack[m_heapDepth];
  if (saved != R0MemoryGetHeapID()) R0MemorySetHeapID(saved);
}

// The first entry is the heap the caller had before any switch; with no switch active that is
// simply the current heap.
R0HeapID TALLY::OutermostHeap() const { return m_heapDepth > 0 ? m_heapStack[0] : R0MemoryGetHeapID(); }

namespace {

// The settings of the library, from the built-in values through the INI
// section to the caller's dictionary.
struct TallyConfig {
  UtStrFixed<256> companyName{"Brightfold", R0_STRING_ANSI};
  UtStrFixed<256> databaseName{"BFRecords", R0_STRING_ANSI};
  UtStrFixed<256> contentName{"ManagedContent", R0_STRING_ANSI};
  UtStrFixed<256> lessonsName{"Lessons", R0_STRING_ANSI};
  UtStrFixed<256> contentSubPath;
  uint32_t userRecordsLoc = R0_LOC_COMMON_APPDATA_ID;
  uint32_t contentLoc = R0_LOC_APPLICATION_ID;
};

void IniString(const char* key, UtString* value) {
  R0String section, name;
  R0StringViewCString(&section, "TALLY");
  R0StringViewCString(&name, key);
  // value is both the default and the destination, so the default is copied first and cannot be
  // overwritten during the read.
  UtString fallback(*value);
  R0ConfigGetString(&section, &name, fallback.GetRecord(), value->GetRecord());
}

void IniUnsigned(const char* key, uint32_t* value) {
  R0String section, name;
  R0StringViewCString(&section, "TALLY");
  R0StringViewCString(&name, key);
  R0ConfigGetUnsigned(&section, &name, *value, value);
}

// A missing key or an entry of another type leaves the earlier setting in force.
void DictString(const UtDict& config, uint32_t key, UtString* value) {
  auto entry = config.find(key);
  if (entry != config.end() && entry->second.GetType() == UT_TYPE_STRING) *value = entry->second.GetUtString();
}

void DictUnsigned(const UtDict& config, uint32_t key, uint32_t* value) {
  auto entry = config.find(key);
  // Only unsigned entries count; a location given as a signed number is passed over without a
  // message.
  if (entry != config.end() && entry->second.GetType() == UT_TYPE_ULONG) *value = uint32_t(entry->second.GetU32());
}

}  // namespace

bool TALLY::Initialize(bool openStoreAnyway, bool loadOnly) { return Initialize(UtDict(), openStoreAnyway, loadOnly); }

bool TALLY::Initialize(const UtDict& config, bool openStoreAnyway, bool loadOnly) {
  // A failed Initialize can also leave one of these set, in which case a retry needs Shutdown
  // first.
  if (m_replyBuffer || m_contentManager || m_userDatabase) {
    R0DebugPrintf("*TALLY::Initialize() - already initialized; Shutdown() first\n");
    return false;
  }
  TallyHeapScope heap(this);
  TallyConfig c;
  m_curriculumName.Assign("BF", R0_STRING_ANSI);
  m_appName.Assign("BFApp", R0_STRING_ANSI);
  // The order gives the priority: the INI section replaces built-in values, and the dictionary,
  // read after it, replaces both. With CompanyName "A" in the INI and "B" in the dictionary, "B"
  // is used.
  IniUnsigned("UserRecordsLoc", &c.userRecordsLoc);
  IniUnsigned("ContentLoc", &c.contentLoc);
  IniString("CompanyName", &c.companyName);
  IniString("DatabaseName", &c.databaseName);
  IniString("ContentName", &c.contentName);
  IniString("LessonsName", &c.lessonsName);
  IniString("AppName", &m_appName);
  IniString("CurriculumName", &m_curriculumName);
  IniString("ContentSubPath", &c.contentSubPath);
  DictString(config, ATOM_CompanyName, &c.companyName);
  DictString(config, ATOM_DatabaseName, &c.databaseName);
  DictString(config, ATOM_ContentName, &c.contentName);
  DictString(config, ATOM_LessonsName, &c.lessonsName);
  DictString(config, ATOM_CurriculumName, &m_curriculumName);
  DictString(config, ATOM_ContentSubPath, &c.contentSubPath);
  DictUnsigned(config, ATOM_UserRecordsLoc, &c.userRecordsLoc);
  DictUnsigned(config, ATOM_ContentLoc, &c.contentLoc);
  // An empty sub path is passed on as nullptr to both managers.
  const UtString* subPath = c.contentSubPath.GetByteLength() ? &c.contentSubPath : nullptr;

  m_contentManager = new ContentManager();
  // A store that loads as no valid store (1) holds no content either.
  bool contentReady = m_contentManager && m_contentManager->Initialize(c.contentLoc, subPath, c.contentName, loadOnly) == 0;
  if (!contentReady) {
    delete m_contentManager;
    m_contentManager = nullptr;
    R0DebugPrintf("*TALLY::Initialize() - ContentManager failed to initialize\n");
  }
  // openStoreAnyway lets the user records open although the content failed, for callers that need
  // only those.
  if (contentReady || openStoreAnyway) {
    m_userDatabase = new BFUserDatabase(c.companyName, c.databaseName, c.userRecordsLoc, true);
    // A database object without its store would only fail later, call by call.
    if (m_userDatabase && !m_userDatabase->HasStore()) {
      delete m_userDatabase;
      m_userDatabase = nullptr;
    }
    if (!m_userDatabase) R0DebugPrintf("*TALLY::Initialize() - the user records could not be opened\n");
  }
  bool lessonsReady = false;
  // A local copy, so that a failed start leaves m_masteryPercentage as it was.
  uint32_t mastery = m_masteryPercentage;
  if (contentReady) {
    m_lessonManager = new LessonManager(this);
    // Zero and positive results both count as success here, whereas the content manager must
    // return exactly 0.
    lessonsReady = m_lessonManager &&
                   m_lessonManager->Initialize(c.contentLoc, subPath, c.lessonsName, &mastery, &m_appName) >= 0;
    if (!lessonsReady) {
      delete m_lessonManager;
      m_lessonManager = nullptr;
      R0DebugPrintf("*TALLY::Initialize() - LessonManager failed to initialize\n");
    }
  }
  // The lesson manager was given the address of m_appName and may have changed it, so the INI and
  // then the dictionary are applied again to have the last word. The dictionary's AppName is first
  // read here, after the lessons have loaded.
  IniString("AppName", &m_appName);
  DictString(config, ATOM_AppName, &m_appName);
  m_contentData = new UtData();
  m_replyBuffer = R0StringCreate();
  if (contentReady && lessonsReady) {
    if (!loadOnly) {
      UtString description;
      // The encoding of lesson 1's description is taken as the symbol encoding of the content.
      m_lessonManager->GetLessonPacketDescription(1, &description);
      m_contentManager->SetSymbolEncoding(R0StringGetEncoding(description.GetRecord()));
    }
    m_masteryPercentage = mastery;
  }
  if (!m_contentData || !m_replyBuffer) return false;
  // With openStoreAnyway true can be returned while m_contentManager and m_lessonManager are null;
  // only the user records are assured.
  if (openStoreAnyway) return m_userDatabase != nullptr;
  return contentReady && lessonsReady && m_userDatabase != nullptr;
}

// Can be called repeatedly or without Initialize, since each pointer is tested or deleted as null
// and then cleared. The intervention settings, mastery percentage and record date are kept.
void TALLY::Shutdown() {
  TallyHeapScope heap(this);
  if (m_replyBuffer) R0StringFree(m_replyBuffer);
  m_replyBuffer = nullptr;
  delete m_contentData;
  m_contentData = nullptr;
  m_connections.Clear();  // clients disconnect first: the records are theirs to end
  // The state is saved while the content manager, the database and the open users still exist;
  // later in this method they are gone.
  if (m_lessonManager) m_lessonManager->SaveState();
  delete m_lessonManager;
  m_lessonManager = nullptr;
  delete m_contentManager;
  m_contentManager = nullptr;
  if (m_userDatabase) {
    // Users are closed through the database, so this has to come before it is deleted.
    if (m_currentUser) m_userDatabase->CloseUser(m_currentUser);
    if (m_globalUser) m_userDatabase->CloseUser(m_globalUser);
  }
  m_currentUser = nullptr;
  m_globalUser = nullptr;
  delete m_userDatabase;
  m_userDatabase = nullptr;
  m_appName.Assign("", R0_STRING_ANSI);
}

void TALLY::SetInterventionCheck(bool enabled, int first, int second) {
  m_interventionEnabled = enabled;
  m_interventionFirst = first;
  m_interventionSecond = second;
}

// Either pointer may be null. Both numbers are written even when the check is disabled, so the
// return value decides whether they apply.
bool TALLY::GetInterventionCheck(int* first, int* second) const {
  if (first) *first = m_interventionFirst;
  if (second) *second = m_interventionSecond;
  return m_interventionEnabled != 0;
}

// Stores the date and returns the same value; until the first call it is 0.
R0CalendarTime TALLY::SetRecordDate(int month, int day, int year) { return m_recordDate = MakeRecordDate(month, day, year); }

void TALLY::GetRecordDate(int* month, int* day, int* year) const { SplitRecordDate(m_recordDate, month, day, year); }

// The strings go to the generator and are not kept in this object.
void TALLY::SetGeneratorStrings(const UtDict& strings) {
  TallyHeapScope heap(this);
  GenSymbolsSet(strings);
}
