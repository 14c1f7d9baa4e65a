// The user store: its user table, adding, opening, closing and deleting
// users. Every change of the user table happens under the "AddingUser"
// marker on a freshly read table and writes only the table, so that no
// instance loses another's rows; a record is written only by the instance
// that holds its "Log" marker.
#include "BFUserDatabase.h"

#include "BFStoreHeap.h"
#include "CMRecordField.h"
#include "FlFile.h"
#include "R0Debug.h"
#include "TallyAtoms.h"
#include "TallyNames.h"
#include "UtData.h"

#include <cstdio>
#include <cstring>

static const char kTableName[] = "BFU.idx";
static const char kGlobalUserName[] = "gLoBaLUsEr";
static const char kGlobalDataName[] = "BFUGlobalUser";

static UtString Text(const char* text) { return UtString(text, R0_STRING_ANSI); }

static bool SameName(const UtString& a, const UtString& b) {
  UtString left(a), right(b);
  return R0StringCompare(left.GetRecord(), right.GetRecord(), 0) == 0;
}

static bool IsGlobalName(const UtString& name) { return SameName(name, Text(kGlobalUserName)); }

// A record name as adding gives them: "BFU" and four digits. A table row
// naming anything else (the global record, the table, a folder elsewhere)
// is never opened or removed.
static bool IsUserDataName(const UtString& name) {
  UtString copy(name);
  const char* text = copy.GetCString();
  if (copy.GetByteLength() != 7 || strncmp(text, "BFU", 3) != 0) return false;
  for (int i = 3; i < 7; ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  return true;
}

BFUserDatabase::BFUserDatabase(const UtString& companyName, const UtString& databaseName, uint32_t location,
                               bool createWhenMissing)
    : m_store(nullptr), m_userTable(nullptr), m_nextNumber(0), m_location(location) {
  BFStoreHeapSetId(R0MemoryGetHeapID());
  if ((companyName.GetByteLength() && !TallyIsPathComponent(companyName)) || !TallyIsPathComponent(databaseName)) {
    R0DebugPrintf("*BFUserDatabase - the company and database names must be plain folder names\n");
    return;
  }
  BFStoreHeapScope heap;
  if (companyName.GetByteLength()) {
    m_storePath = companyName;
    m_storePath.AppendText("/");
  }
  m_storePath.AppendRecord(databaseName.GetRecord());
  if (!FlDirectoryExists(location, &m_storePath) && !createWhenMissing) return;
  m_store = new UtData(location, &companyName, databaseName, true, false);
  if (!m_store) return;
  bool usable = m_store->IsDynamicContainer(nullptr) && FlDirectoryExists(location, &m_storePath);
  if (usable && createWhenMissing && !m_store->FindContainer(nullptr, Text(kTableName))) {
    // The table is made under the marker, and only when it is still
    // missing then: a table written from here could drop the rows of
    // another instance that made it first.
    BFMarker marker;
    usable = TakeTableMarker(&marker) == 0;
    if (usable && ReloadUserTable() == BF_NO_USER_TABLE)
      usable = m_store->CreateContainer(nullptr, Text(kTableName), false) &&
               m_store->UnloadContainer(nullptr, Text(kTableName), true) >= 0;
  }
  if (!usable || ReloadUserTable() < 0) {
    delete m_store;
    m_store = nullptr;
  }
}

BFUserDatabase::~BFUserDatabase() {
  BFStoreHeapScope heap;
  m_openUsers = std::vector<BFUser*>();
  delete m_store;
}

// Waits a little for an instance that is changing the table: a change takes
// milliseconds, so a marker held for long is held by a live instance.
int BFUserDatabase::TakeTableMarker(BFMarker* marker) {
  UtString path(m_storePath);
  path.AppendText("/AddingUser");
  for (int attempt = 0;; ++attempt) {
    int result = marker->Take(m_location, path);
    if (result != BF_MARKER_HELD_ELSEWHERE) return result;
    if (attempt == 50) return BF_ADD_IN_PROGRESS;
    Sleep(20);
  }
}

int BFUserDatabase::ReloadUserTable() {
  if (!m_store) return BF_NO_USER_TABLE;
  BFStoreHeapScope heap;
  m_store->UnloadContainer(nullptr, Text(kTableName), false);
  m_userTable = m_store->FindContainer(nullptr, Text(kTableName));
  if (m_userTable && m_store->IsDynamicContainer(m_userTable)) m_userTable = nullptr;
  return m_userTable ? 0 : BF_NO_USER_TABLE;
}

long BFUserDatabase::FindUser(const UtString& name) {
  if (!m_userTable || !name.GetByteLength()) return -2;
  BFStoreHeapScope heap;
  if (const UtString* own = m_store->GetStringRef(m_userTable, ATOM_USER_NAME, -1); own && SameName(*own, name))
    return -1;
  if (m_store->GetValueType(m_userTable, ATOM_USER_NAME) != UT_TYPE_STRING) return -2;
  uint32_t count = m_store->GetRowCount(m_userTable);
  for (uint32_t row = 0; row < count; ++row) {
    const UtString* held = m_store->GetStringRef(m_userTable, ATOM_USER_NAME, long(row));
    if (held && SameName(*held, name)) return long(row);
  }
  return -2;
}

bool BFUserDatabase::UserExists(const UtString& name) {
  BFStoreHeapScope heap;
  return FindUser(name) != -2;
}

bool BFUserDatabase::DataNameOf(long row, UtString* dataName) {
  const UtString* held = m_store->GetStringRef(m_userTable, ATOM_DATA_NAME, row);
  if (!held || !IsUserDataName(*held)) return false;
  // Two rows with one record name would let two names write one record.
  uint32_t count = m_store->GetRowCount(m_userTable);
  for (uint32_t other = 0; other < count; ++other) {
    const UtString* name = m_store->GetStringRef(m_userTable, ATOM_DATA_NAME, long(other));
    if (long(other) != row && name && SameName(*name, *held)) return false;
  }
  *dataName = *held;
  return true;
}

// Adds the row under the marker; added is false when the name was there
// by the time the table was read (another instance added it).
int BFUserDatabase::AddRow(const UtString& name, bool* added) {
  *added = false;
  BFMarker marker;
  int result = TakeTableMarker(&marker);
  if (result < 0) return result;
  if ((result = ReloadUserTable()) < 0) return result;
  if (FindUser(name) != -2) return 0;

  UtString dataName;
  for (;;) {
    char text[16];
    snprintf(text, sizeof text, "BFU%04hd", short(m_nextNumber));
    if (++m_nextNumber > 9999) {
      m_nextNumber = 0;
      return -6;
    }
    dataName = Text(text);
    bool taken = false;
    uint32_t count = m_store->GetRowCount(m_userTable);
    for (uint32_t row = 0; row < count && !taken; ++row) {
      const UtString* held = m_store->GetStringRef(m_userTable, ATOM_DATA_NAME, long(row));
      taken = held && SameName(*held, dataName);
    }
    if (!taken) break;
  }

  long row = long(m_store->GetRowCount(m_userTable));
  result = CMSetStringField(m_store, m_userTable, ATOM_USER_NAME, name, row);
  if (result >= 0) result = CMSetStringField(m_store, m_userTable, ATOM_DATA_NAME, dataName, row);
  if (result >= 0) result = m_store->Save(m_userTable);
  // A row that did not reach the disk whole does not stay in memory either.
  if (result < 0) {
    if (m_store->GetRowCount(m_userTable) > uint32_t(row)) m_store->DeleteRow(m_userTable, row);
    return result;
  }
  *added = true;
  return result;
}

int BFUserDatabase::AddUser(const UtString& name) {
  if (!m_store) return BF_NO_USER_TABLE;
  if (IsGlobalName(name) || !TallyIsPathComponent(name)) {
    R0DebugPrintf("*BFUserDatabase - a user cannot be named so\n");
    return -1;
  }
  BFStoreHeapScope heap;
  bool added;
  return AddRow(name, &added);
}

BFUser* BFUserDatabase::FindOpenUser(const UtString& name) {
  for (BFUser* user : m_openUsers)
    if (SameName(user->UserName(), name)) return user;
  return nullptr;
}

// The last steps of an open: a record that could not be opened is dropped,
// or with keepOnError used read-only, so that nothing of it is written over.
BFUser* BFUserDatabase::Keep(BFUser* user, int* status, bool keepOnError) {
  if (*status < 0) {
    if (!keepOnError) {
      delete user;
      return nullptr;
    }
    user->MakeReadOnly();
    *status = 0;
  }
  m_openUsers.push_back(user);
  return user;
}

BFUser* BFUserDatabase::OpenUser(const UtString& name, int* status, bool createWhenMissing, uint8_t openMode,
                                 bool keepOnError) {
  *status = 0;
  if (!m_store || IsGlobalName(name)) {
    *status = m_store ? BF_NO_SUCH_USER : BF_NO_USER_TABLE;
    return nullptr;
  }
  if (name.GetByteLength()) {
    if (BFUser* open = FindOpenUser(name)) {
      open->AddRef();
      return open;
    }
  }
  bool isNew = false;
  long row = FindUser(name);
  if (row == -2) {
    if (!createWhenMissing) {
      *status = BF_NO_SUCH_USER;
      return nullptr;
    }
    if (IsGlobalName(name) || !TallyIsPathComponent(name)) {
      *status = -1;
      return nullptr;
    }
    *status = AddRow(name, &isNew);
    if (*status < 0) return nullptr;
    row = FindUser(name);
  }
  UtString dataName;
  if (row < 0 || !DataNameOf(row, &dataName)) {
    R0DebugPrintf("*BFUserDatabase - the user table names no record of its own for this user\n");
    *status = BF_NO_USER_TABLE;
    return nullptr;
  }
  BFUser* user = new BFUser(m_store, name, dataName, openMode, m_location, m_storePath);
  if (!user) {
    *status = -4;
    return nullptr;
  }
  if (isNew && !user->Create()) *status = -1;
  if (*status >= 0) *status = user->Open();
  // A row whose record was never made (an instance that stopped between
  // the two): asked to create the user, the record is made now.
  if (*status == -5 && createWhenMissing) *status = user->CreateMissing() ? user->Open() : -1;
  return Keep(user, status, keepOnError);
}

BFUser* BFUserDatabase::OpenUserLocked(const UtString& name, int* status, bool createWhenMissing, uint8_t openMode,
                                       bool keepOnError) {
  BFStoreHeapScope heap;
  return OpenUser(name, status, createWhenMissing, openMode, keepOnError);
}

BFUser* BFUserDatabase::OpenGlobalUser(int* status, uint8_t openMode, bool keepOnError) {
  *status = 0;
  if (!m_store) {
    *status = BF_NO_USER_TABLE;
    return nullptr;
  }
  BFStoreHeapScope heap;
  if (BFUser* open = FindOpenUser(Text(kGlobalUserName))) {
    open->AddRef();
    return open;
  }
  BFUser* user = new BFUser(m_store, Text(kGlobalUserName), Text(kGlobalDataName), openMode, m_location, m_storePath);
  if (!user) {
    *status = -4;
    return nullptr;
  }
  *status = user->Open();
  // A first start, or a record that lost a part: what is missing is made,
  // and what is there stays.
  if (*status == -5) *status = user->CreateMissing() ? user->Open() : -1;
  return Keep(user, status, keepOnError);
}

void BFUserDatabase::CloseUser(BFUser* user) {
  BFStoreHeapScope heap;
  for (auto at = m_openUsers.begin(); at != m_openUsers.end(); ++at) {
    if (*at != user) continue;
    if (user->Release() > 0) return;
    user->Close();
    m_openUsers.erase(at);
    delete user;
    return;
  }
}

// Under the marker, on a freshly read table: the record's folder, then the
// row, then the table on disk.
bool BFUserDatabase::RemoveUser(const UtString& name) {
  BFMarker marker;
  if (TakeTableMarker(&marker) < 0 || ReloadUserTable() < 0) return false;
  long row = FindUser(name);
  UtString dataName;
  if (row < 0 || !DataNameOf(row, &dataName)) return false;
  if (m_store->FindContainer(nullptr, dataName) && m_store->RemoveSubRecord(nullptr, dataName) < 0) return false;
  if (m_store->DeleteRow(m_userTable, row) < 0) return false;
  return m_store->Save(m_userTable) >= 0;
}

bool BFUserDatabase::DeleteUser(const UtString& name, bool skipExclusiveCheck) {
  if (!m_store || IsGlobalName(name)) return false;
  BFStoreHeapScope heap;
  if (FindUser(name) == -2 || FindOpenUser(name)) return false;
  if (!skipExclusiveCheck) {
    int status;
    BFUser* user = OpenUser(name, &status, false, BF_OPEN_EXCLUSIVE, false);
    if (!user) return false;
    CloseUser(user);
  }
  return RemoveUser(name);
}

int BFUserDatabase::SaveUsers(BFUser* current, BFUser* global) {
  int result = current ? current->Save() : 0;
  int globalResult = global ? global->Save() : 0;
  return result < 0 ? result : globalResult;
}

BFUserIterator::BFUserIterator(UtData* store) : m_store(store), m_row(0), m_rowCount(0), m_started(0), m_done(0) {}

static UtDict* UserTableOf(UtData* store) {
  UtDict* table = store ? store->FindContainer(nullptr, Text(kTableName)) : nullptr;
  return table && !store->IsDynamicContainer(table) ? table : nullptr;
}

void BFUserIterator::First() {
  UtDict* table = UserTableOf(m_store);
  if (!table) return;
  m_row = 0;
  m_started = 1;
  m_rowCount = m_store->GetRowCount(table);
  m_done = m_rowCount == 0;
}

void BFUserIterator::Next() {
  if (!m_started || m_done) return;
  if (++m_row >= m_rowCount) m_done = 1;
}

void BFUserIterator::GetUserName(UtString* out) {
  if (IsDone()) return;
  UtDict* table = UserTableOf(m_store);
  const UtString* name = table ? m_store->GetStringRef(table, ATOM_USER_NAME, long(m_row)) : nullptr;
  if (name) *out = *name;
}
