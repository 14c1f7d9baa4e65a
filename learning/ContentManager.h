// ContentManager: owns the content store and answers the facade's content
// requests: up to n items for the running lesson, spread over its skills,
// then over each skill's sublevels by the lesson type, each sublevel's
// share taken from its stored groups and its generated groups. It also
// finds the store's containers by id for the skills.
#pragma once
#include "R0Memory.h"

#include <cstdint>

class LMLesson;
class LMSkill;
class UtData;
class UtDict;
class UtString;
struct CMDraw;

// One content request.
struct CMContentRequest {
  LMLesson* lesson;
  int32_t count;   // items wanted
  uint8_t unique;  // each source gives what it can once, without going round again
  UtData* result;  // cleared, then one static container per format, one row an item
  R0HeapID heap;   // where the result's items are made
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
  // A child found by an id: id_suffix with a suffix, else the child named
  // by the id itself, else the first child named id_anything (see
  // CMFindNamedContainer).
  UtDict* FindNamedContainer(UtDict* parent, const UtString& id, bool dynamic, const char* suffix = nullptr);
  // The "tsSkill" record of a skill directory, in the static container
  // named after the directory.
  UtDict* FindSkillRecord(UtDict* skillDirectory);
  // Four ":"-separated names below the root, each a dynamic container.
  UtDict* FindByPath(const UtString& path);
  uint32_t SetSymbolEncoding(uint32_t encoding);
  void CopySymbols(UtDict* out);
  // The result container name of a content format ("tsMCContent" ...);
  // another format leaves out unchanged.
  UtString& GetContainerName(uint32_t contentFormat, UtString& out);

  // The number of items written into the request's result.
  int32_t GetContent(const CMContentRequest& request);

  UtData* GetContentStore() { return m_store; }
  // The heap a running request makes its items in, and the heap that was
  // current when the manager switched to it.
  R0HeapID GetRequestHeap() const { return m_requestHeap; }
  R0HeapID GetSavedHeap() const { return m_savedHeap; }

private:
  friend class CMRequestHeapScope;
  int32_t DrawFromSkill(CMDraw& draw, LMSkill* skill, int32_t n);
  int32_t DrawFromSubLevel(CMDraw& draw, LMSkill* skill, int32_t subLevel, int32_t m);
  bool DrawStoredGroups(CMDraw& draw, LMSkill* skill, int32_t subLevel, int32_t wanted, int32_t* delivered);
  bool DrawGeneratedGroups(CMDraw& draw, LMSkill* skill, int32_t subLevel, int32_t wanted, int32_t* delivered);
  void FinishItem(CMDraw& draw, LMSkill* skill, long row);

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
