// The content manager's store and its preparation.
#include "ContentManager.h"

#include "CMContentItem.h"
#include "CMContentResource.h"
#include "CMRecordField.h"
#include "GenText.h"
#include "R0Debug.h"
#include "TallyAtoms.h"
#include "TallyNames.h"
#include "UtData.h"

#include <cstring>

// Owns the content store, opens it together with the lists and indexes that go with it, and finds
// records in it by name, id or path. Initialize has to load the store first; until then the
// lookups return null. The lookups by id share m_exactNameMode, which starts set and drops for
// good once a prefix search has found something, and FindSkillRecord reads the same flag to decide
// how to treat a directory name.
ContentManager::ContentManager()
    : m_store(nullptr), m_randomMode(1), m_exactNameMode(1), m_requestHeap(R0MemoryGetHeapID()),
      m_savedHeap(R0MemoryGetHeapID()) {}

// The store goes last, after the lists and the prompt index that Initialize set up with this
// manager.
ContentManager::~ContentManager() {
  GenSymbolsFree();
  CMFreeContentLists();
  CMFreePromptIndex();
  CMFreeContentItemIndex();
  delete m_store;
}

int ContentManager::Initialize(uint32_t location, const UtString* subPath, const UtString& name, bool loadOnly) {
  // A load that fails also leaves m_store set, so a second call on the same manager ends here.
  if (m_store) return -1;
  // Tested before the store is made, so a refused name leaves the manager free for another call.
  if (!TallyIsPathComponent(name)) {
    R0DebugPrintf("*TALLY: ContentManager::Initialize() - the store name is no plain file name\n");
    return -5;
  }
  m_store = new UtData();
  if (!m_store) return -4;
  int result = m_store->Load(location, subPath, name, false);
  // With loadOnly the lists, indexes and symbols stay unbuilt.
  if (result < 0 || loadOnly) return result;
  CMBuildContentItemIndex();
  result = CMInitContentLists(this);
  if (result < 0) return result;
  CMInitPromptIndex(this);
  GenSymbolsInit();
  return 0;
}

UtDict* ContentManager::FindChild(UtDict* record, const UtString& name) {
  if (!m_store) return nullptr;
  return m_store->FindContainer(record, name);
}

UtDict* CMFindNamedContainer(UtData* store, UtDict* parent, const UtString& id, bool dynamic, const char* suffix,
                             uint8_t* exactNameMode) {
  if (!store) return nullptr;
  // A suffix asks for one exact name, such as "12_en.utd" for a static child, with no prefix
  // search after a miss.
  if (suffix) {
    UtString name(id);
    name.AppendText("_");
    name.AppendText(suffix);
    if (!dynamic) name.AppendText(".utd");
    return store->FindContainer(parent, name);
  }
  if (*exactNameMode) {
    UtString name(id);
    if (!dynamic) name.AppendText(".utd");
    if (UtDict* child = store->FindContainer(parent, name)) return child;
  }
  UtDict* found = CMFindContainerByPrefix(store, parent, id, dynamic, nullptr);
  // The flag drops only on a hit, so an id that is simply absent does not switch the store to
  // searching.
  if (found) *exactNameMode = 0;
  return found;
}

UtDict* ContentManager::FindNamedContainer(UtDict* parent, const UtString& id, bool dynamic, const char* suffix) {
  return CMFindNamedContainer(m_store, parent, id, dynamic, suffix, &m_exactNameMode);
}

UtDict* ContentManager::FindSkillRecord(UtDict* skillDirectory) {
  if (!m_store || !skillDirectory) return nullptr;
  UtString name;
  m_store->GetName(skillDirectory, name);
  // In search mode the directory "7_adding" is cut to "7". The prefix search needs the first
  // underscore right behind the id, so the uncut name could not match.
  if (!m_exactNameMode) {
    UtString underscore("_", R0_STRING_ANSI);
    int32_t cut = R0StringFind(name.GetRecord(), 0, underscore.GetRecord(), 0);
    if (cut >= 0) R0StringTruncate(name.GetRecord(), cut);
  }
  UtDict* skill = FindNamedContainer(skillDirectory, name, false);
  return skill ? FindChild(skill, UtString("tsSkill", R0_STRING_ANSI)) : nullptr;
}

UtString& ContentManager::GetContainerName(uint32_t contentFormat, UtString& out) {
  const char* name = contentFormat == ATOM_MCContent      ? "tsMCContent"
                     : contentFormat == ATOM_SeqContent   ? "tsSeqContent"
                     : contentFormat == ATOM_MOpContent   ? "tsMOContent"
                     : contentFormat == ATOM_BasicContent ? "tsBasicContent"
                                                          : nullptr;
  // DrawFromSkill passes in an empty string and takes one that is still empty as an unsupported
  // format.
  if (name)
    out.Assign(name, R0_STRING_ANSI);
  else
    R0DebugPrintf("*TALLY: ContentManager::GetContainerName() - unsupported content format.");
  return out;
}

UtDict* ContentManager::FindByPath(const UtString& path) {
  if (!m_store) return nullptr;
  UtString rest(path);
  UtDict* current = nullptr;
  for (int part = 0; part < 4; ++part) {
    const char* text = rest.GetCString();
    const char* colon = strchr(text, ':');
    // The first three parts need a colon behind them and the fourth must have none: "a:b:c" fails
    // at its third part, "a:b:c:d:e" at its fourth.
    if ((part < 3) != (colon != nullptr)) return nullptr;
    UtString name;
    R0StringAssign(name.GetRecord(), text, uint32_t(colon ? colon - text : strlen(text)), R0_STRING_ANSI);
    current = m_store->FindContainer(current, name);
    if (!current || !m_store->IsDynamicContainer(current)) return nullptr;
    // The new string is built before the assignment replaces the buffer that text and colon point
    // into; neither may be used afterwards.
    rest = UtString(colon ? colon + 1 : "", R0_STRING_ANSI);
  }
  return current;
}

uint32_t ContentManager::SetSymbolEncoding(uint32_t encoding) { return GenSymbolsSetEncoding(encoding); }

void ContentManager::CopySymbols(UtDict* out) { GenSymbolsCopy(out); }
