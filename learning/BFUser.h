// BFUser: one open user record, the user's container in the user store
// with "User" (attribute records), "Curriculum" (lessons and logs) and
// "Products" (product values per product). Opened exclusively (mode 0) the
// record is held through its "Log" marker and its changes are saved; opened
// shared (mode 1) it is read-only: setters refuse, nothing is made on disk
// and nothing is written back.
#pragma once
#include "BFMarker.h"
#include "R0Time.h"
#include "UtData.h"
#include "UtStrFixed.h"

#include <cstdint>

class BFProductIterator;

enum : uint8_t { BF_OPEN_EXCLUSIVE = 0, BF_OPEN_SHARED = 1 };

// Rows that callers may address: -1 (the record's own keys) up to this.
constexpr long BF_MAX_ROW = 0xFFFF;

class BFUser {
public:
  // location and storePath name the store's folder, where the record's
  // marker lies (storePath/dataName/Log).
  BFUser(UtData* store, const UtString& userName, const UtString& dataName, uint8_t openMode, uint32_t location,
         const UtString& storePath);
  virtual ~BFUser();
  BFUser(const BFUser&) = delete;
  BFUser& operator=(const BFUser&) = delete;

  // Makes the record anew, wiping any container of its data name.
  bool Create();
  // Makes only the containers that are missing.
  bool CreateMissing();
  int Open();   // 0, -5 (containers missing), -1000 (in use elsewhere)
  int Save();   // 0 or the store's save result
  int Close();  // saves, then gives the record back
  // After a failed exclusive open: the record is used read-only.
  void MakeReadOnly() { m_openMode = BF_OPEN_SHARED; }

  void GetUserName(UtString* out) const { *out = m_userName; }
  void GetDataName(UtString* out) const { *out = m_dataName; }
  const UtString& UserName() const { return m_userName; }
  uint16_t AddRef() { return ++m_refCount; }
  uint16_t Release() { return m_refCount ? --m_refCount : 0; }
  uint8_t GetOpenMode() const { return m_openMode; }
  R0CalendarTime GetOpenTime() const { return m_openTime; }
  bool IsDirty() const { return m_dirty != 0; }
  void SetDirty() { m_dirty = 1; }
  UtData* GetStore() { return m_store; }

  UtDict* ResolveContainerPath(UtDict* parent, const UtString& path, bool dynamic);
  UtDict* GetContainer(const char* top, const UtString* first, const UtString* second, const UtString* leaf);
  UtDict* GetContainer(const char* top, const UtString* part, const UtString* leaf) {
    return GetContainer(top, part, nullptr, leaf);
  }

  uint32_t GetAttributeType(const UtString& record, uint32_t keyId);
  bool HasAttribute(const UtString& record, uint32_t keyId);
  bool GetAttribute(const UtString& record, uint32_t keyId, UtVariant* out, long row);
  bool SetAttribute(const UtString& record, uint32_t keyId, const UtVariant& value, long row);

  uint32_t GetProductDataType(const UtString& product, const UtString& path, uint32_t keyId);
  bool HasProductData(const UtString& product, const UtString& path, uint32_t keyId);
  uint32_t GetNumProductDataRecords(const UtString& product, const UtString& path);
  bool GetProductData(const UtString& product, const UtString& path, uint32_t keyId, UtVariant* out, long row);
  bool SetProductData(const UtString& product, const UtString& path, uint32_t keyId, const UtVariant& value,
                      long row);
  bool RemoveProductRecord(const UtString& product, const UtString& path);

  BFProductIterator* CreateProductIterator(const UtString& product, const UtString& path);
  void DeleteProductIterator(BFProductIterator* iterator);

private:
  bool CreateContainers(bool keepExisting);
  UtDict* ProductRecord(const UtString& product, const UtString& path);

  UtStrFixed<256> m_userName;
  UtData* m_store;
  UtStrFixed<256> m_dataName;
  UtDict* m_container;
  R0CalendarTime m_openTime;
  UtData m_scratch;
  uint16_t m_refCount;
  uint8_t m_dirty;
  uint8_t m_openMode;
  uint32_t m_location;
  UtString m_storePath;
  BFMarker m_log;  // held while the record is open exclusively
};

// The child containers of a product container, named with the record path
// that led there.
class BFProductIterator {
public:
  BFProductIterator(UtData* store, UtDict* container, const UtString& path);
  virtual ~BFProductIterator();
  BFProductIterator(const BFProductIterator&) = delete;
  BFProductIterator& operator=(const BFProductIterator&) = delete;

  void First();
  void Next();
  bool IsDone();
  void GetName(UtString* out);

private:
  UtData* m_store;
  UtData::UtContainerIterator* m_children;  // null: done at once
  UtString m_path;
};
