// Content-item lists: "Content:Lists" of the content store holds one group
// container per hundred list ids, named by the first id of the hundred,
// and each group a "tsCIList" table with one row per list.
#include "CMContentItem.h"

#include "CMRecordField.h"
#include "ContentManager.h"
#include "TallyAtoms.h"
#include "UtData.h"

static ContentManager* s_manager;
static UtDict* s_lists;

int CMInitContentLists(ContentManager* manager) {
  s_manager = manager;
  s_lists = nullptr;
  UtData* store = manager ? manager->GetContentStore() : nullptr;
  UtDict* content = store ? manager->FindChild(nullptr, UtString("Content", R0_STRING_ANSI)) : nullptr;
  s_lists = content ? manager->FindChild(content, UtString("Lists", R0_STRING_ANSI)) : nullptr;
  return s_lists ? 0 : -5;
}

void CMFreeContentLists() {
  s_manager = nullptr;
  s_lists = nullptr;
}

// The group is read from the store in the library's heap: while a request
// makes its items in the caller's heap, the lookup switches back for it.
static UtDict* FindListTable(uint32_t listId) {
  if (!s_manager || !s_lists) return nullptr;
  UtString group;
  group.AssignULong((unsigned long)(listId / 100 * 100));
  R0HeapID heap = R0MemoryGetHeapID();
  bool switched = heap == s_manager->GetRequestHeap() && heap != s_manager->GetSavedHeap();
  if (switched) R0MemorySetHeapID(s_manager->GetSavedHeap());
  UtDict* container = s_manager->FindChild(s_lists, group);
  UtDict* table = container ? s_manager->FindChild(container, UtString("tsCIList", R0_STRING_ANSI)) : nullptr;
  if (switched) R0MemorySetHeapID(heap);
  return table;
}

UtDict* CMFindContentList(uint32_t listId, long* outRow) {
  UtDict* table = FindListTable(listId);
  UtData* store = s_manager ? s_manager->GetContentStore() : nullptr;
  if (!table || store->IsDynamicContainer(table)) return nullptr;
  uint32_t count = store->GetRowCount(table);
  for (uint32_t row = 0; row < count; ++row) {
    unsigned long id;
    if (CMGetU32Field(store, table, ATOM_CIListID, long(row), &id) && id == listId) {
      *outRow = long(row);
      return table;
    }
  }
  return nullptr;
}

bool CMGetContentListItems(uint32_t listId, UtDict* items) {
  long row;
  UtDict* table = CMFindContentList(listId, &row);
  if (!table) return false;
  UtData* list = s_manager->GetContentStore()->GetDataRef(table, ATOM_tsListItems, row);
  if (!list) return false;
  uint32_t count = list->GetRowCount(nullptr);
  for (uint32_t i = 0; i < count; ++i) {
    UtVariant id;
    (*items)[i] = UtVariant((unsigned long)list->GetValue(nullptr, ATOM_ContentItemID, id, long(i)).GetU32Value());
  }
  return count > 0;
}

void CMGetContentListName(uint32_t listId, UtString* name) {
  long row;
  UtDict* table = CMFindContentList(listId, &row);
  if (!table) return;
  if (UtString* held = s_manager->GetContentStore()->GetStringRef(table, ATOM_ListName, row)) *name = *held;
}
