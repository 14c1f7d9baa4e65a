// The content manager's store and its preparation.
#include "ContentManager.h"

#include "CMContentItem.h"
#include "CMContentResource.h"
#include "R0Debug.h"
#include "TallyNames.h"
#include "UtData.h"

ContentManager::ContentManager()
    : m_store(nullptr), m_randomMode(1), m_exactNameMode(1), m_requestHeap(R0MemoryGetHeapID()),
      m_savedHeap(R0MemoryGetHeapID()) {}

ContentManager::~ContentManager() {
  CMFreeContentLists();
  CMFreePromptIndex();
  CMFreeContentItemIndex();
  delete m_store;
}

int ContentManager::Initialize(uint32_t location, const UtString* subPath, const UtString& name, bool loadOnly) {
  if (m_store) return -1;
  if (!TallyIsPathComponent(name)) {
    R0DebugPrintf("*TALLY: ContentManager::Initialize() - the store name is no plain file name\n");
    return -5;
  }
  m_store = new UtData();
  if (!m_store) return -4;
  int result = m_store->Load(location, subPath, name, false);
  if (result < 0 || loadOnly) return result;
  CMBuildContentItemIndex();
  result = CMInitContentLists(this);
  if (result < 0) return result;
  CMInitPromptIndex(this);
  return 0;
}

UtDict* ContentManager::FindChild(UtDict* record, const UtString& name) {
  if (!m_store) return nullptr;
  return m_store->FindContainer(record, name);
}
