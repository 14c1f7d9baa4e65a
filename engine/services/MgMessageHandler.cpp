// MgMessageHandler: defaults that neither take nor stop anything.
#include "MgMessageHandler.h"

// Supplies the handler defaults: with no flags and threshold 0, messages of priority 0 or more
// reach Handle, whose plain 0 makes Dispatch count them as handled, so override it to decline.
MgMessageHandler::MgMessageHandler() : m_flags(0), m_threshold(0.0f) {}
MgMessageHandler::~MgMessageHandler() {}

uint32_t MgMessageHandler::Handle(uint32_t, MgMessage*) { return 0; }
uint32_t MgMessageHandler::Observe(uint32_t, MgMessage*) { return 0; }
uint32_t MgMessageHandler::Notify(uint32_t, MgMessage*) { return 0; }

int MgMessageHandler::SetFlags(uint32_t flags) { m_flags |= flags; return 0; }
int MgMessageHandler::ClearFlags(uint32_t flags) { m_flags &= ~flags; return 0; }
int MgMessageHandler::SetPriorityThreshold(float threshold) { m_threshold = threshold; return 0; }
