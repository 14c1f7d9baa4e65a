// ContentManager: owns the content store and answers the facade's content
// requests. This holds what the content items and lists need of it so far:
// the store, its loading and the lookups below; the draw of a request's
// items comes with the lesson and skill records it reads.
#pragma once
#include "R0Memory.h"

#include <cstdint>

class UtData;
class UtDict;
class UtString;
class LMLesson;

// A content request: up to count items for the lesson into result, made in
// the request heap.
struct CMContentRequest {
  LMLesson* lesson;
  int32_t count;
  uint8_t unique;
  UtData* result;
  R0HeapID heap;
};

class ContentManager {
public:
  ContentManager();
  virtual ~ContentManager();
  ContentManager(const ContentManager&) = delete;
  ContentManager& operator=(const ContentManager&) = delete;

  // -1 when a store is open already; else the store's load result when
  // negative or with loadOnly; else 0, or -5 without "Content:Lists".
  int Initialize(uint32_t location, const UtString* subPath, const UtString& name, bool loadOnly);

  // The child container of exactly that name (null record: the root).
  UtDict* FindChild(UtDict* record, const UtString& name);

  UtData* GetContentStore() { return m_store; }
  // The draw of a request's items; the number of items written.
  int GetContent(CMContentRequest* request);
  // The heap a running request makes its items in, and the heap that was
  // current when the manager switched to it.
  R0HeapID GetRequestHeap() const { return m_requestHeap; }
  R0HeapID GetSavedHeap() const { return m_savedHeap; }

private:
  UtData* m_store;
  uint8_t m_randomMode;
  uint8_t m_exactNameMode;
  R0HeapID m_requestHeap;
  R0HeapID m_savedHeap;
};
