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
  // A child found by an id: id_suffix with a suffix, else the child named
  // by the id itself, else the first child named id_anything (see
  // CMFindNamedContainer).
  UtDict* FindNamedContainer(UtDict* parent, const UtString& id, bool dynamic, const char* suffix = nullptr);
  // The "tsSkill" record of a skill directory, in the static container
  // named after the directory.
  UtDict* FindSkillRecord(UtDict* skillDirectory);
  // The result container name of a content format ("tsMCContent" ...);
  // another format leaves out unchanged.
  UtString& GetContainerName(uint32_t contentFormat, UtString& out);

  UtData* GetContentStore() { return m_store; }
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

// The id lookup that the content and the lessons stores share. With a
// suffix the child "id_suffix" (".utd" behind it when static); without one,
// while *exactNameMode is set, the child named id (id.utd when static);
// otherwise the first child in the store's order named id + "_" + anything
// (id compared without letter case) that is dynamic exactly when asked. A
// store whose names had to be searched for once is searched from then on.
UtDict* CMFindNamedContainer(UtData* store, UtDict* parent, const UtString& id, bool dynamic, const char* suffix,
                             uint8_t* exactNameMode);
