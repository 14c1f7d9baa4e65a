// User records: the containers of one user, its marker, its attributes and
// product values. Names and rows come from callers and become folder and
// file names or table sizes, so each is checked before the store sees it.
#include "BFUser.h"

#include "BFStoreHeap.h"
#include "R0Debug.h"
#include "TallyNames.h"

#include <cstring>

// Keeps one user's record as a tree of containers in a shared store, with attributes under "User"
// and product values under "Products". Open finds the tree and, for exclusive access, takes the
// "Log" marker; until then the value calls find no container. Each of those calls checks its names
// and rows, walks a colon-separated path to a container and reads or writes there. Writers need
// exclusive mode and set the dirty mark, which Save clears once the store has accepted the record.
// Store work runs inside a heap scope, and these scopes may nest.
static UtString Text(const char* text) { return UtString(text, R0_STRING_ANSI); }

// The lowest row accepted is -1, not 0; anything below it or above BF_MAX_ROW is refused before
// the store is asked.
static bool IsRow(long row) { return row >= -1 && row <= BF_MAX_ROW; }

BFUser::BFUser(UtData* store, const UtString& userName, const UtString& dataName, uint8_t openMode,
               uint32_t location, const UtString& storePath)
    : m_userName(userName), m_store(store), m_dataName(dataName), m_container(nullptr),
      m_openTime(R0TimeGetTime()), m_refCount(1), m_dirty(0), m_openMode(openMode), m_location(location),
      m_storePath(storePath) {}

// A record written back is one that this instance holds; a record it could
// not take is left as its holder keeps it.
BFUser::~BFUser() {
  BFStoreHeapScope heap;
  bool holds = m_openMode == BF_OPEN_EXCLUSIVE && m_log.IsHeld();
  // The marker is still held while the store unloads the container, and is released only after
  // that.
  if (m_container) m_store->UnloadContainer(nullptr, m_dataName, holds);
  m_log.Release();
}

// Without keepExisting an old record is removed first, and a second lookup confirms that it has
// gone. A failure part way returns false and leaves the containers already made. m_container is
// not set here, so Open must still follow before values can be used.
bool BFUser::CreateContainers(bool keepExisting) {
  BFStoreHeapScope heap;
  if (!keepExisting) {
    if (m_store->FindContainer(nullptr, m_dataName)) m_store->RemoveSubRecord(nullptr, m_dataName);
    if (m_store->FindContainer(nullptr, m_dataName)) return false;  // its folder could not be removed
  }
  UtDict* user = m_store->CreateContainer(nullptr, m_dataName, true);
  if (!user) return false;
  for (const char* name : {"User", "Curriculum", "Products"})
    if (!m_store->CreateContainer(user, Text(name), true)) return false;
  m_dirty = 1;
  return true;
}

bool BFUser::Create() { return m_openMode == BF_OPEN_EXCLUSIVE && CreateContainers(false); }

bool BFUser::CreateMissing() { return m_openMode == BF_OPEN_EXCLUSIVE && CreateContainers(true); }

// Returns -5 when the record or one of its three parts is missing, and -1000 when the marker
// cannot be taken. The parts are checked first, so an incomplete record never takes the marker.
int BFUser::Open() {
  BFStoreHeapScope heap;
  m_container = m_store->FindContainer(nullptr, m_dataName);
  if (!m_container) return -5;
  for (const char* name : {"User", "Curriculum", "Products"})
    if (!m_store->FindContainer(m_container, Text(name))) return -5;
  if (m_openMode == BF_OPEN_EXCLUSIVE) {
    // For store path "Users" and data name "ann" the marker is "Users/ann/Log".
    UtString marker(m_storePath);
    marker.AppendText("/");
    marker.AppendRecord(m_dataName.GetRecord());
    marker.AppendText("/Log");
    if (m_log.Take(m_location, marker) < 0) return -1000;
    // Marks the record dirty so that the Save below writes at once. A record opened without
    // exclusive access returns 0 from Save and writes nothing.
    m_dirty = 1;
  }
  return Save();
}

// Having nothing to save, or no right to, counts as success and gives 0. The dirty mark is cleared
// only when the store succeeds, so a failed save can be tried again.
int BFUser::Save() {
  if (m_openMode != BF_OPEN_EXCLUSIVE || !m_dirty || !m_container || !m_log.IsHeld()) return 0;
  BFStoreHeapScope heap;
  int result = m_store->Save(m_container);
  if (result >= 0) m_dirty = 0;
  return result;
}

// Written while the record is still held, so that no other instance reads
// it half-saved or old.
int BFUser::Close() {
  int result = Save();
  // After a failed save the marker stays held, so the caller can call Close again without another
  // instance getting in between.
  if (result >= 0) m_log.Release();
  return result;
}

// Walks the path one name at a time: "a:b:c" goes through a and b and returns c. The whole path is
// checked first, so a malformed one creates nothing. With exclusive access each step goes through
// CreateContainer, also when the caller only wants to read.
UtDict* BFUser::ResolveContainerPath(UtDict* parent, const UtString& path, bool dynamic) {
  if (!parent || !TallyIsContainerPath(path)) return nullptr;
  BFStoreHeapScope heap;
  UtString rest(path);
  UtDict* current = parent;
  for (;;) {
    // With dynamic set, each container that is about to be descended into must be dynamic, the
    // parent included; the last one found is returned without this test.
    if (dynamic && !m_store->IsDynamicContainer(current)) {
      R0DebugPrintf("BFUser::ResolveContainerPath() - container not of the right type.");
      return nullptr;
    }
    const char* text = rest.GetCString();
    const char* colon = strchr(text, ':');
    UtString name;
    R0StringAssign(name.GetRecord(), text, uint32_t(colon ? colon - text : strlen(text)), R0_STRING_ANSI);
    // Copied out before rest is reassigned, because text and colon point into rest's own buffer.
    UtString after(colon ? colon + 1 : "", R0_STRING_ANSI);
    // A read-only record finds what is there and makes nothing.
    UtDict* child = m_openMode == BF_OPEN_EXCLUSIVE ? m_store->CreateContainer(current, name, dynamic)
                                                    : m_store->FindContainer(current, name);
    if (!child || !colon) return child;
    current = child;
    rest = after;
  }
}

// Each given path starts from the container the previous one reached, and a null path is skipped.
// The first lookup that fails makes the result null. The top container is only looked up, not
// created.
UtDict* BFUser::GetContainer(const char* top, const UtString* first, const UtString* second, const UtString* leaf) {
  if (!m_container) return nullptr;
  BFStoreHeapScope heap;
  UtDict* current = m_store->FindContainer(m_container, Text(top));
  if (current && first) current = ResolveContainerPath(current, *first, true);
  if (current && second) current = ResolveContainerPath(current, *second, true);
  if (current && leaf) current = ResolveContainerPath(current, *leaf, false);
  return current;
}

uint32_t BFUser::GetAttributeType(const UtString& record, uint32_t keyId) {
  BFStoreHeapScope heap;
  UtDict* container = GetContainer("User", nullptr, &record);
  return container ? m_store->GetValueType(container, keyId) : 0;
}

bool BFUser::HasAttribute(const UtString& record, uint32_t keyId) {
  BFStoreHeapScope heap;
  UtDict* container = GetContainer("User", nullptr, &record);
  return container && m_store->HasKey(container, keyId);
}

// False covers a refused row, a missing container and a value of type none. In the first two cases
// out is left untouched.
bool BFUser::GetAttribute(const UtString& record, uint32_t keyId, UtVariant* out, long row) {
  if (!IsRow(row)) return false;
  BFStoreHeapScope heap;
  UtDict* container = GetContainer("User", nullptr, &record);
  if (!container) {
    R0DebugPrintf("BFUser::GetAttribute() - container not found; outValue not set.");
    return false;
  }
  return m_store->GetValue(container, keyId, *out, row).GetType() != UT_TYPE_NONE;
}

bool BFUser::SetAttribute(const UtString& record, uint32_t keyId, const UtVariant& value, long row) {
  if (m_openMode != BF_OPEN_EXCLUSIVE || !IsRow(row)) return false;
  BFStoreHeapScope heap;
  UtDict* container = GetContainer("User", nullptr, &record);
  if (!container) return false;
  // Set before the store is called, so even a write that fails leaves the record due for saving.
  m_dirty = 1;
  return m_store->SetValue(container, keyId, value, row) >= 0;
}

// The product must pass as a single name, while path may have several levels; ResolveContainerPath
// checks the path itself.
UtDict* BFUser::ProductRecord(const UtString& product, const UtString& path) {
  if (!TallyIsPathComponent(product)) return nullptr;
  return GetContainer("Products", &product, &path);
}

uint32_t BFUser::GetProductDataType(const UtString& product, const UtString& path, uint32_t keyId) {
  BFStoreHeapScope heap;
  UtDict* container = ProductRecord(product, path);
  return container ? m_store->GetValueType(container, keyId) : 0;
}

bool BFUser::HasProductData(const UtString& product, const UtString& path, uint32_t keyId) {
  BFStoreHeapScope heap;
  UtDict* container = ProductRecord(product, path);
  return container && m_store->HasKey(container, keyId);
}

// A result of 0 can mean an empty container or a missing one; only the missing one is traced.
uint32_t BFUser::GetNumProductDataRecords(const UtString& product, const UtString& path) {
  BFStoreHeapScope heap;
  UtDict* container = ProductRecord(product, path);
  if (!container) {
    R0DebugPrintf("BFUser::GetNumProductDataRecords() - container not found; returned 0.");
    return 0;
  }
  return m_store->GetRowCount(container);
}

bool BFUser::GetProductData(const UtString& product, const UtString& path, uint32_t keyId, UtVariant* out,
                            long row) {
  if (!IsRow(row)) return false;
  BFStoreHeapScope heap;
  UtDict* container = ProductRecord(product, path);
  if (!container) {
    R0DebugPrintf("BFUser::GetProductData() - container not found; outValue not set.");
    return false;
  }
  return m_store->GetValue(container, keyId, *out, row).GetType() != UT_TYPE_NONE;
}

bool BFUser::SetProductData(const UtString& product, const UtString& path, uint32_t keyId, const UtVariant& value,
                            long row) {
  if (m_openMode != BF_OPEN_EXCLUSIVE || !IsRow(row)) return false;
  BFStoreHeapScope heap;
  UtDict* container = ProductRecord(product, path);
  if (!container) return false;
  m_dirty = 1;
  return m_store->SetValue(container, keyId, value, row) >= 0;
}

// Splits the path at its last colon: "a:b:c" looks in a:b for c. Without a colon the record lies
// directly in the product's container.
bool BFUser::RemoveProductRecord(const UtString& product, const UtString& path) {
  if (m_openMode != BF_OPEN_EXCLUSIVE || !TallyIsPathComponent(product)) return false;
  BFStoreHeapScope heap;
  UtString copy(path);
  const char* text = copy.GetCString();
  const char* colon = strrchr(text, ':');
  UtString name(colon ? colon + 1 : text, R0_STRING_ANSI), sub;
  if (colon) R0StringAssign(sub.GetRecord(), text, uint32_t(colon - text), R0_STRING_ANSI);
  // Checked before GetContainer runs, which with exclusive access could create the levels above a
  // name that is then refused.
  if (!TallyIsPathComponent(name)) return false;
  UtDict* container = colon ? GetContainer("Products", &product, &sub) : GetContainer("Products", &product, nullptr);
  if (!container || !m_store->FindContainer(container, name)) return false;
  m_dirty = 1;
  return m_store->RemoveSubRecord(container, name) >= 0;
}

// An empty path lists the product's own children. The result is an iterator even when no container
// is found; that one is done from the start. It goes back through DeleteProductIterator, which
// deletes it under the same heap scope, and before the store goes, since its destructor uses the
// store.
BFProductIterator* BFUser::CreateProductIterator(const UtString& product, const UtString& path) {
  BFStoreHeapScope heap;
  UtDict* container = path.GetByteLength() ? ProductRecord(product, path)
                      : TallyIsPathComponent(product) ? GetContainer("Products", &product, nullptr)
                                                      : nullptr;
  return new BFProductIterator(m_store, container, path);
}

void BFUser::DeleteProductIterator(BFProductIterator* iterator) {
  BFStoreHeapScope heap;
  delete iterator;
}

BFProductIterator::BFProductIterator(UtData* store, UtDict* container, const UtString& path)
    : m_store(store), m_children(container ? store->CreateIterator(container) : nullptr), m_path(path) {}

BFProductIterator::~BFProductIterator() {
  if (m_children) m_store->ReleaseIterator(m_children);
}

void BFProductIterator::First() {
  if (m_children) m_children->First();
}

void BFProductIterator::Next() {
  if (m_children) m_children->Next();
}

// A missing child iterator counts as done, so a loop over an absent container ends without a step.
bool BFProductIterator::IsDone() { return !m_children || m_children->IsDone(); }

// Gives the child's full path below the product: path "a:b" and child "c" give "a:b:c", the form
// the product calls take. Past the end, out keeps its old value.
void BFProductIterator::GetName(UtString* out) {
  if (IsDone()) return;
  UtString name;
  m_children->GetName(name);
  if (!m_path.GetByteLength()) {
    *out = name;
    return;
  }
  *out = m_path;
  out->AppendText(":");
  out->AppendRecord(name.GetRecord());
}
