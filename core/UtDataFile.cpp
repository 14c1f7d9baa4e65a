// UtData on disk as a whole: binding a store to its file or directory,
// loading, saving and resetting it, and writing containers. A static
// container is one dictionary file, a dynamic one a directory; a save writes
// only loaded children and never deletes anything.
#include "UtData.h"

#include "FlFile.h"
#include "R0Debug.h"
#include "R0Loc.h"
#include "UtDataInternal.h"

#include <cstring>

UtDataStoreFolder::UtDataStoreFolder(uint32_t location, const UtString& path) {
  FlGetCurrentPath(&m_savedId, &m_savedPath);
  m_result = FlSetCurrentPath(location, &path);
}

UtDataStoreFolder::~UtDataStoreFolder() {
  if (m_result == FL_OK) FlSetCurrentPath(m_savedId, &m_savedPath);
}

int UtDataReadFile(uint32_t location, const UtString& path, UtDict& record) {
  UtDict read;
  int result = FlLoadDictFile(location, &path, &read, false);
  if (result < 0) return result;
  record.swap(read);
  return FL_OK;
}

// directory + "/" + name, or the name alone.
static UtString JoinPath(const UtString* directory, const UtString& name) {
  UtString path;
  if (directory && directory->GetByteLength()) {
    path = *directory;
    path.AppendText("/");
  }
  path.AppendRecord(name.GetRecord());
  return path;
}

static void TraceWithPath(const char* format, const UtString& path, uint32_t location) {
  UtString text(path);
  R0DebugPrintf(format, text.GetCString(), unsigned(location));
}

UtData::UtData(uint32_t location, const UtString* directory, const UtString& name, bool create, bool readOnly)
    : m_location(0), m_readOnly(0) {
  if (Load(location, directory, name, readOnly) != -5 || !create) return;
  if (!InitRecord(nullptr, &m_root, name, true))
    R0DebugPrintf("UtData constructor failed because UtData is read-only\n");
}

int UtData::Load(uint32_t location, const UtString* directory, const UtString& name, bool readOnly) {
  if (directory) m_path = JoinPath(directory, name);
  else m_path = JoinPath(m_path.GetByteLength() ? &m_path : nullptr, name);
  m_location = location;
  int result = BindRoot();
  m_readOnly = readOnly;
  return result;
}

// The root from the file at the store's path, else bound to the directory
// there; a file that cannot be read leaves the root as it was.
int UtData::BindRoot() {
  if (FlFileExists(m_location, &m_path)) {
    if (UtDataReadFile(m_location, m_path, m_root) < 0) {
      TraceWithPath("File %s at location %x is not a valid UtData", m_path, m_location);
      return 1;
    }
    UtDataLink(m_root, nullptr, nullptr);
    UtDataRelinkChildren(m_root);
    return 0;
  }
  if (!FlDirectoryExists(m_location, &m_path)) return -5;
  if (LoadContainer(nullptr, m_path)) return 0;
  TraceWithPath("Directory %s at location %x could not be loaded as a dynamic UtData", m_path, m_location);
  return -5;
}

int UtData::Save(UtDict* record) {
  if (m_readOnly) return FL_WRITE_FAILED;
  if (!m_path.GetByteLength()) {
    R0DebugPrintf("File information not set up for UtData; unable to write.");
    return -5;
  }
  if ((record && record != &m_root) || IsDynamicContainer(&m_root)) return SaveContainer(record, m_location);
  return FlSaveDictFile(m_location, &m_path, &m_root);
}

int UtData::SaveAs(uint32_t location, const UtString* directory, const UtString& name) {
  if (m_readOnly) return FL_WRITE_FAILED;
  if (IsDynamicContainer(&m_root)) {
    R0DebugPrintf("Writing dynamic UtData to another location is not yet supported.");
    return -2;
  }
  UtString path = JoinPath(directory, name);
  return FlSaveDictFile(location, &path, &m_root);
}

void UtData::Reset() {
  bool dynamic = IsDynamicContainer(&m_root);
  m_root.clear();
  if (!dynamic) {
    InitRecord(nullptr, &m_root, UtString("Root", R0_STRING_ANSI), false);
    return;
  }
  UtString path(m_path);
  const char* text = path.GetCString();
  const char* slash = strrchr(text, '/');
  InitRecord(nullptr, &m_root, UtString(slash ? slash + 1 : text, R0_STRING_ANSI), true);
}

int UtData::SaveContainer(UtDict* record, uint32_t location) {
  UtDict& r = *RecordOf(record);
  UtDict* parent = UtDataParentOf(r);
  int result = SaveOne(r, parent, location);
  if (result < 0 || (parent && !IsDynamicContainer(&r))) return result;
  // Only the containers linked to this record are its children: a plain
  // dictionary or an appended store has no place of its own on disk.
  for (auto& [keyId, value] : r) {
    if (value.GetType() != UT_TYPE_UTDICT || UtDataIsReservedKey(keyId)) continue;
    UtDict& child = value.GetUtDict();
    if (!UtDataIsChildOf(child, r)) continue;
    int saved = SaveContainer(&child, location);
    if (saved < 0) return saved;
    result = saved;
  }
  return result;
}

// The record's own file or directory: a static child's file whole, a
// dynamic child's or the root's directory when it is missing. A child whose
// name is no single entry of its folder (changed as a field since it was
// made) is not written anywhere.
int UtData::SaveOne(UtDict& record, UtDict* parent, uint32_t location) {
  if (!parent) return FlDirectoryExists(location, &m_path) ? FL_OK : FlCreateDirectory(location, &m_path);
  UtString path, name;
  if (UtDataRefusesName(GetName(&record, name))) return FL_OPEN_FAILED;
  GetPath(parent, path);
  path.AppendText("/");
  path.AppendRecord(name.GetRecord());
  UtDataStoreFolder folder(location, m_path);
  if (folder.Result() < 0) return folder.Result();
  if (!IsDynamicContainer(&record)) return FlSaveDictFile(R0_LOC_CURRENT_ID, &path, &record);
  if (FlDirectoryExists(R0_LOC_CURRENT_ID, &path)) return FL_OK;
  return FlCreateDirectory(R0_LOC_CURRENT_ID, &path);
}
