// The facade's users: the current and the global user, their names, the
// user table, and the product values kept in their records.
#include "TallyFacade.h"

#include "BFUserDatabase.h"
#include "R0Debug.h"
#include "R0Hash.h"
#include "LessonManager.h"

// Switches the facade between user records and reads or writes values through whichever are open.
// m_currentUser and m_globalUser are the shared state: SetCurrentUser replaces them, and the other
// methods answer with empty text or false while the one they need is null. Product values take one
// path: choose the user, fall back to the application name for an empty sub path, hash the key
// name, then ask the record.
bool TALLY::SetCurrentUser(const UtString& name, uint8_t globalMode, bool keepOnError, uint8_t userMode) {
  if (!m_userDatabase) {
    R0DebugPrintf("*TALLY::SetCurrentUser() - no user records\n");
    return false;
  }
  // Saves while both pointers still refer to open records; after the closes below it would be too
  // late.
  SaveUsers();
  if (m_currentUser) m_userDatabase->CloseUser(m_currentUser);
  m_currentUser = nullptr;
  int status = 0;
  // The global record stays open from one current user to the next and is reopened only when its
  // mode differs.
  if (m_globalUser && m_globalUser->GetOpenMode() != globalMode) {
    m_userDatabase->CloseUser(m_globalUser);
    m_globalUser = nullptr;
  }
  if (!m_globalUser) m_globalUser = m_userDatabase->OpenGlobalUser(&status, globalMode, keepOnError);
  if (name.GetByteLength()) m_currentUser = m_userDatabase->OpenUser(name, &status, true, userMode, keepOnError);
  // Restoring comes last, once both user pointers have been settled.
  if (m_lessonManager) {
    TallyHeapScope heap(this);
    m_lessonManager->RestoreState();
  }
  // An empty name succeeds with no current user; any other name succeeds only if its record was
  // opened.
  return !name.GetByteLength() || m_currentUser;
}

void TALLY::GetPlayerName(UtString* out) {
  if (m_currentUser) m_currentUser->GetUserName(out);
  else out->Assign("", R0_STRING_ANSI);
}

void TALLY::GetPlayerDataName(UtString* out) {
  if (m_currentUser) m_currentUser->GetDataName(out);
  else out->Assign("", R0_STRING_ANSI);
}

bool TALLY::UserExists(const UtString& name) { return m_userDatabase && m_userDatabase->UserExists(name); }

bool TALLY::DeleteUser(const UtString& name, bool skipExclusiveCheck) {
  return m_userDatabase && m_userDatabase->DeleteUser(name, skipExclusiveCheck);
}

int TALLY::SaveUsers() { return BFUserDatabase::SaveUsers(m_currentUser, m_globalUser); }

BFUserIterator* TALLY::CreateUserIterator() {
  // The iterator is allocated with new and passed to the caller; without a database the result is
  // null.
  return m_userDatabase ? new BFUserIterator(m_userDatabase->GetStore()) : nullptr;
}

// The user and key of a product value: the global user when asked, else
// the current one; the record is the sub path, or the application name.
static BFUser* ProductUser(BFUser* current, BFUser* global, bool useGlobal) { return useGlobal ? global : current; }

static uint32_t KeyIdOf(const UtString& name) {
  // Hashing a local copy leaves the caller's const name untouched.
  UtString copy(name);
  return copy.GetHash();
}

bool TALLY::GetProductValue(const UtString& subPath, const UtString& keyName, UtVariant* out, long recordIndex,
                            bool fromGlobalUser) {
  BFUser* user = ProductUser(m_currentUser, m_globalUser, fromGlobalUser);
  if (!user) return false;
  const UtString& path = subPath.GetByteLength() ? subPath : m_appName;
  return user->GetProductData(m_appName, path, KeyIdOf(keyName), out, recordIndex);
}

bool TALLY::SetProductValue(const UtString& subPath, const UtString& keyName, const UtVariant& value,
                            long recordIndex, bool toGlobalUser) {
  BFUser* user = ProductUser(m_currentUser, m_globalUser, toGlobalUser);
  if (!user) return false;
  TallyHeapScope heap(this);
  const UtString& path = subPath.GetByteLength() ? subPath : m_appName;
  return user->SetProductData(m_appName, path, KeyIdOf(keyName), value, recordIndex);
}
