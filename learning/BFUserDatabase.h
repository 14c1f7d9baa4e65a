// BFUserDatabase: the users of a machine (or of a shared folder) in a
// directory-backed store at CompanyName/DatabaseName: the user table
// "BFU.idx" (USER_NAME to DATA_NAME), one container per user named "BFU"
// and four digits, and the global user's "BFUGlobalUser". Several program
// instances may share one store: the "AddingUser" marker serialises the
// changes to the user table, and a user's "Log" marker holds its record.
#pragma once
#include "BFUser.h"
#include "UtString.h"

#include <cstdint>
#include <vector>

class UtData;
class UtDict;

enum : int {
  BF_USER_IN_USE = -1000,       // the record is held by another instance
  BF_NO_SUCH_USER = -1001,
  BF_NO_USER_TABLE = -1002,     // also: a row whose record name is not one of the store's
  BF_ADD_IN_PROGRESS = -1003,   // another instance changes the user table
};

class BFUserDatabase {
public:
  // companyName may be empty; both names must be plain folder names.
  BFUserDatabase(const UtString& companyName, const UtString& databaseName, uint32_t location,
                 bool createWhenMissing);
  virtual ~BFUserDatabase();
  BFUserDatabase(const BFUserDatabase&) = delete;
  BFUserDatabase& operator=(const BFUserDatabase&) = delete;

  bool HasStore() const { return m_store != nullptr; }
  UtData* GetStore() { return m_store; }

  long FindUser(const UtString& name);  // the row, -1 for the table's own record, -2 when absent
  bool UserExists(const UtString& name);
  int AddUser(const UtString& name);
  BFUser* OpenUser(const UtString& name, int* status, bool createWhenMissing, uint8_t openMode, bool keepOnError);
  BFUser* OpenUserLocked(const UtString& name, int* status, bool createWhenMissing, uint8_t openMode,
                         bool keepOnError);
  BFUser* OpenGlobalUser(int* status, uint8_t openMode, bool keepOnError);
  void CloseUser(BFUser* user);
  bool DeleteUser(const UtString& name, bool skipExclusiveCheck);
  int ReloadUserTable();
  // Saves the current user, then the global user (either may be null): 0,
  // or the first failure.
  static int SaveUsers(BFUser* current, BFUser* global);

private:
  int TakeTableMarker(BFMarker* marker);
  int AddRow(const UtString& name, bool* added);
  BFUser* FindOpenUser(const UtString& name);
  BFUser* Keep(BFUser* user, int* status, bool keepOnError);
  bool DataNameOf(long row, UtString* dataName);
  bool RemoveUser(const UtString& name);

  UtData* m_store;
  UtDict* m_userTable;
  std::vector<BFUser*> m_openUsers;
  int32_t m_nextNumber;
  uint32_t m_location;
  UtString m_storePath;
};

// The user names of the table in row order. The table is looked up in the
// store at each step, so that a reload of the table between steps (an add
// or a deletion) leaves the iterator sound.
class BFUserIterator {
public:
  explicit BFUserIterator(UtData* store);
  virtual ~BFUserIterator() {}
  void First();
  void Next();
  bool IsDone() const { return !m_started || m_done; }
  void GetUserName(UtString* out);

private:
  UtData* m_store;
  uint32_t m_row;
  uint32_t m_rowCount;
  uint8_t m_started;
  uint8_t m_done;
};
