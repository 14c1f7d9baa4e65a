// UtData containers: creating, finding by ":" path, loading from disk,
// unloading and removing children, and the disk path of a record. Under a
// dynamic parent a child is known by its name on disk, so "User", "user"
// and "User.utd" all stand for the one child loaded from User.utd.
#include "UtData.h"

#include "FlFile.h"
#include "R0Debug.h"
#include "R0Loc.h"
#include "UtDataInternal.h"

#include <cstring>

static uint32_t KeyOf(const UtString& name) {
  UtString copy(name);
  return copy.GetHash();
}

static UtDict* DictUnder(UtDict& record, uint32_t keyId) {
  auto held = record.find(keyId);
  if (held == record.end() || held->second.GetType() != UT_TYPE_UTDICT) return nullptr;
  return &held->second.GetUtDict();
}

static bool SameText(const UtString& a, const UtString& b) {
  UtString left(a), right(b);
  return R0StringCompare(left.GetRecord(), right.GetRecord(), 1) == 0;
}

// A ".utd" at the end, in any case, names the file of a static child.
static UtString WithoutExtension(const UtString& name) {
  UtString cut(name);
  uint32_t length = cut.GetLength();
  R0String extension;
  R0StringViewCString(&extension, ".utd");
  if (length >= 4 && R0StringCompareRange(cut.GetRecord(), int32_t(length - 4), &extension, 0, 4, 1) == 0)
    R0StringTruncate(cut.GetRecord(), int32_t(length - 4));
  return cut;
}

// The child loaded under another spelling of name: a directory by its name
// in any case, a file also with or without ".utd".
static UtDict* LoadedUnderOtherName(UtDict& parent, const UtString& name, uint32_t* keyId) {
  const uint32_t nameKey = UtDataKeys().name;
  for (auto& [key, value] : parent) {
    if (value.GetType() != UT_TYPE_UTDICT || UtDataIsReservedKey(key)) continue;
    UtDict& child = value.GetUtDict();
    if (!UtDataIsChildOf(child, parent)) continue;
    const UtString& childName = child.at(nameKey).GetUtString();
    bool same = child.find(UtDataKeys().table) == child.end()
                    ? SameText(childName, name)
                    : SameText(WithoutExtension(childName), WithoutExtension(name));
    if (!same) continue;
    if (keyId) *keyId = key;
    return &child;
  }
  return nullptr;
}

// The loaded child that name stands for, and the key it is held under.
static UtDict* LoadedChild(UtData& store, UtDict& parent, const UtString& name, uint32_t* keyId) {
  *keyId = KeyOf(name);
  if (parent.find(*keyId) != parent.end()) return DictUnder(parent, *keyId);
  if (!store.IsDynamicContainer(&parent)) return nullptr;
  return LoadedUnderOtherName(parent, name, keyId);
}

// A container's name decides where it is read, written and deleted: it must
// name one entry of the parent's folder and nothing else, whether a caller
// gave it or a file held it.
static bool IsPlainName(const UtString& name) {
  UtString copy(name);
  const char* text = copy.GetCString();
  size_t length = strlen(text);
  if (length == 0 || length != copy.GetByteLength() || !strcmp(text, ".") || strstr(text, "..")) return false;
  for (const char* c = text; *c; ++c)
    if (static_cast<unsigned char>(*c) < 0x20 || *c == '/' || *c == '\\' || *c == ':') return false;
  return true;
}

bool UtDataRefusesName(const UtString& name) {
  if (IsPlainName(name)) return false;
  UtString text(name);
  R0DebugPrintf("Container name %s is not one entry of a folder", text.GetCString());
  return true;
}

// What a file must hold to become a static child: its rows and a plain name,
// the name of the file itself (case aside). A name of another entry, even
// the same name with or without ".utd", would make the next save write over
// that entry and leave the file it was read from as it was.
static bool IsStoredContainer(UtDict& record, const UtString& fileName) {
  const uint32_t nameKey = UtDataKeys().name;
  if (!UtDataTableOf(record) || record.GetType(nameKey) != UT_TYPE_STRING) return false;
  const UtString& stored = record.at(nameKey).GetUtString();
  return IsPlainName(stored) && SameText(stored, fileName);
}

// The child name from disk: a directory of that name, else a file of that
// name, else one with ".utd" behind it. A file that cannot be read, or does
// not hold a container, is refused and left as it is: taken for an empty
// child, the next save would put a directory in front of it.
UtData::DiskChild UtData::LoadFromDisk(UtDict& parent, const UtString& name, UtDict** child) {
  *child = nullptr;
  if (!name.GetByteLength() || !FlDirectoryExists(m_location, &m_path)) return DiskChild::absent;
  UtString path;
  GetPath(&parent, path);
  path.AppendText("/");
  path.AppendRecord(name.GetRecord());
  UtDataStoreFolder folder(m_location, m_path);
  if (folder.Result() < 0) return DiskChild::refused;

  UtDict read;
  if (FlDirectoryExists(R0_LOC_CURRENT_ID, &path)) {
    UtDataLink(read, &name, &parent);
  } else {
    UtString fileName(name);
    if (!FlFileExists(R0_LOC_CURRENT_ID, &path)) {
      path.AppendText(".utd");
      fileName.AppendText(".utd");
      if (!FlFileExists(R0_LOC_CURRENT_ID, &path)) return DiskChild::absent;
    }
    if (UtDataReadFile(R0_LOC_CURRENT_ID, path, read) < 0 || !IsStoredContainer(read, fileName)) {
      UtString where(m_path);
      where.AppendRecord(path.GetRecord());
      R0DebugPrintf("File %s at location %x is not a valid UtData", where.GetCString(), unsigned(m_location));
      return DiskChild::refused;
    }
    UtDataLink(read, nullptr, &parent);
  }
  UtDict& loaded = parent[KeyOf(name)].GetUtDict();
  loaded.swap(read);
  UtDataRelinkChildren(loaded);  // the numbers the file held point nowhere
  *child = &loaded;
  return DiskChild::loaded;
}

// The child of record named name: held there, loaded under another
// spelling, or loaded from disk now.
UtDict* UtData::ChildOf(UtDict& record, const UtString& name) {
  if (UtDataRefusesName(name)) return nullptr;
  uint32_t keyId;
  UtDict* held = LoadedChild(*this, record, name, &keyId);
  if (held || record.find(keyId) != record.end() || !IsDynamicContainer(&record)) return held;
  UtDict* child;
  LoadFromDisk(record, name, &child);
  return child;
}

UtDict* UtData::CreateContainer(UtDict* parent, const UtString& name, bool dynamic) {
  if (UtDataRefusesName(name)) return nullptr;
  UtDict& p = *RecordOf(parent);
  uint32_t keyId = KeyOf(name);
  if (p.find(keyId) != p.end()) {
    if (UtDict* held = DictUnder(p, keyId)) return held;
    UtString text(name);
    R0DebugPrintf("New container key name %s already used for something else", text.GetCString());
    return nullptr;
  }
  bool parentDynamic = IsDynamicContainer(&p);
  if (dynamic && !parentDynamic) {
    R0DebugPrintf("Can't nest a dynamic container within a non-dynamic container!");
    return nullptr;
  }
  if (parentDynamic) {
    if (UtDict* held = LoadedUnderOtherName(p, name, nullptr)) return held;
    UtDict* child;
    DiskChild found = LoadFromDisk(p, name, &child);
    if (found == DiskChild::loaded) return child;
    // Something there that cannot be read is not replaced by a new child.
    if (found == DiskChild::refused) return nullptr;
  }
  UtDict* child = &p[keyId].GetUtDict();
  if (InitRecord(&p, child, name, dynamic)) return child;
  p.erase(keyId);
  return nullptr;
}

// Cuts rest at its first ":": segment takes the text before it and rest
// what follows; false when there is none, and segment takes it all.
static bool CutSegment(UtString& rest, UtString& segment) {
  const char* text = rest.GetCString();
  const char* colon = strchr(text, ':');
  if (!colon) {
    segment = rest;
    return false;
  }
  R0StringAssign(segment.GetRecord(), text, uint32_t(colon - text), R0_STRING_ANSI);
  UtString after(colon + 1, R0_STRING_ANSI);
  rest = after;
  return true;
}

UtDict* UtData::FindContainer(UtDict* start, const UtString& path) {
  UtDict* current = RecordOf(start);
  UtString rest(path), segment;
  for (;;) {
    bool more = CutSegment(rest, segment);
    if (!more && !segment.GetByteLength()) return path.GetByteLength() ? current : nullptr;
    UtDict* next = ChildOf(*current, segment);
    if (!next || !more) return next;
    current = next;
  }
}

UtDict* UtData::FindContainerByPath(const UtString& path) {
  if (!path.GetByteLength()) return &m_root;
  return FindContainer(nullptr, path);
}

UtDict* UtData::LoadContainer(UtDict* parent, const UtString& name) {
  if (!parent) {
    // The root becomes the dynamic container of the store's directory.
    if (!FlDirectoryExists(m_location, &m_path)) return nullptr;
    m_root.erase(UtDataKeys().table);
    m_root.erase(UtDataKeys().schema);
    UtDataLink(m_root, &name, nullptr);
    return &m_root;
  }
  if (UtDataRefusesName(name)) return nullptr;
  uint32_t keyId;
  if (LoadedChild(*this, *parent, name, &keyId) || parent->find(keyId) != parent->end()) return nullptr;
  UtDict* child;
  LoadFromDisk(*parent, name, &child);
  return child;
}

// A child whose changes could not be written stays loaded, so that they are
// not lost; a read-only store cannot write them at all.
int UtData::UnloadContainer(UtDict* parent, const UtString& name, bool save) {
  UtDict& p = *RecordOf(parent);
  uint32_t keyId;
  bool known = IsDynamicContainer(&p) && !UtDataRefusesName(name);
  UtDict* child = known ? LoadedChild(*this, p, name, &keyId) : nullptr;
  if (!child) return -5;
  int result = 0;
  if (save) {
    if (m_readOnly) return FL_WRITE_FAILED;
    result = SaveContainer(child, m_location);
    if (result < 0) return result;
  }
  p.erase(keyId);
  return result;
}

int UtData::RemoveSubRecord(UtDict* parent, const UtString& name) {
  UtDict& p = *RecordOf(parent);
  uint32_t keyId;
  UtDict* child = UtDataRefusesName(name) ? nullptr : LoadedChild(*this, p, name, &keyId);
  if (!child) return -5;
  if (IsDynamicContainer(&p)) {
    int result = RemoveFromDisk(p, *child, name);
    if (result < 0) return result;
  }
  p.erase(keyId);
  return 0;
}

// Deletes the child's directory tree (never entering a directory link) or
// its file, named by the child's "__name" as its saves are. A child that
// was never written has nothing to delete; one that could not be deleted
// stays, and so does its record. A read-only store deletes nothing: what is
// on disk may be another's, in use elsewhere. A name that is no single
// entry of the folder (changed as a field since) deletes nothing either.
int UtData::RemoveFromDisk(UtDict& parent, UtDict& child, const UtString& name) {
  UtString path, own;
  GetPath(&parent, path);
  path.AppendText("/");
  GetName(&child, own);
  const UtString& entry = own.GetByteLength() ? own : name;
  if (UtDataRefusesName(entry)) return -5;
  path.AppendRecord(entry.GetRecord());
  if (!FlDirectoryExists(m_location, &m_path)) return 0;
  UtDataStoreFolder folder(m_location, m_path);
  if (folder.Result() < 0) return folder.Result();
  if (IsDynamicContainer(&child)) {
    if (m_readOnly) return FlDirectoryExists(R0_LOC_CURRENT_ID, &path) ? FL_WRITE_FAILED : 0;
    int result = FlRemoveDirectoryTree(R0_LOC_CURRENT_ID, &path);
    return result == FL_NO_DIRECTORY ? 0 : result;
  }
  if (!FlFileExists(R0_LOC_CURRENT_ID, &path)) return 0;
  if (m_readOnly) return FL_WRITE_FAILED;
  return FlDeleteFile(R0_LOC_CURRENT_ID, &path) ? 0 : FL_WRITE_FAILED;
}

static void AppendPath(UtData& store, UtDict& record, UtString& path) {
  UtDict* parent = UtDataParentOf(record);
  if (!parent) return;
  AppendPath(store, *parent, path);
  UtString name;
  path.AppendText("/");
  path.AppendRecord(store.GetName(&record, name).GetRecord());
}

UtString& UtData::GetPath(UtDict* record, UtString& result) {
  result = UtString();
  AppendPath(*this, *RecordOf(record), result);
  return result;
}
