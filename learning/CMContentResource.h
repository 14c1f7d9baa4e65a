// The learning library's content resources: the content archive
// "CMResource.bfr" and the archives its list names, the content data
// ("CPFm") and content item ("CIFm") resources read into stores, and the
// prompt index with the assembly of prompts.
#pragma once
#include <cstdint>

class UtData;

// Loads "CPFm" or "CIFm" resource id into data (its root emptied first):
// 0, or the resource manager's failure code.
int CMLoadContentData(uint32_t id, UtData* data);
int CMLoadContentItemData(uint32_t id, UtData* data);

class ContentManager;

// The prompt index ("CPFm" 0x20000000), one while the content manager lives.
int  CMInitPromptIndex(ContentManager* manager);
void CMFreePromptIndex();
