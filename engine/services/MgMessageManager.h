// The message manager: the active level's destinations, posting and the
// per-frame delivery. Without an active level every call gives -4.
#pragma once
#include <cstdint>

class MgMessage;
class MgMessageHandler;
class UtString;

int  MgMessageManagerInit();
void MgMessageManagerShutDown();
int  MgMessageManagerSetupLevel();  // a new, empty destination map
void MgMessageManagerResetLevel();  // deletes the map, its destinations and their queues

int MgMessageManagerCreateDestination(uint32_t id);
int MgMessageManagerCreateDestinationByName(const char* name);

int MgMessageManagerAddHandler(uint32_t destinationId, MgMessageHandler* handler);
int MgMessageManagerRemoveHandler(uint32_t destinationId, MgMessageHandler* handler);

// Stamps the message and delivers it at once (flag MG_FLAG_IMMEDIATE) or
// queues a copy; the caller keeps its message.
int MgMessageManagerPost(uint32_t destinationId, MgMessage* message);
int MgMessageManagerProcess();  // every queue, in ascending destination id
int MgMessageManagerProcessDestination(uint32_t id);
int MgMessageManagerNotifySender(uint32_t receiverId, MgMessage* message);

int MgMessageManagerSendS32(uint32_t flags, uint32_t destinationId, uint32_t senderId, float priority,
                            uint32_t delay, uint32_t lifetime, uint32_t keyId, long value);
int MgMessageManagerSendU32(uint32_t flags, uint32_t destinationId, uint32_t senderId, float priority,
                            uint32_t delay, uint32_t lifetime, uint32_t keyId, unsigned long value);
int MgMessageManagerSendF32(uint32_t flags, uint32_t destinationId, uint32_t senderId, float priority,
                            uint32_t delay, uint32_t lifetime, uint32_t keyId, float value);
int MgMessageManagerSendString(uint32_t flags, uint32_t destinationId, uint32_t senderId, float priority,
                               uint32_t delay, uint32_t lifetime, uint32_t keyId, const UtString& value);
int MgMessageManagerSendVoidPtr(uint32_t flags, uint32_t destinationId, uint32_t senderId, float priority,
                                uint32_t delay, uint32_t lifetime, uint32_t keyId, void* value);

// Delivered at once, without sender, delay or lifetime.
int MgMessageManagerSendNowS32(uint32_t destinationId, float priority, uint32_t keyId, long value);
int MgMessageManagerSendNowU32(uint32_t destinationId, float priority, uint32_t keyId, unsigned long value);
int MgMessageManagerSendNowF32(uint32_t destinationId, float priority, uint32_t keyId, float value);
int MgMessageManagerSendNowString(uint32_t destinationId, float priority, uint32_t keyId, const UtString& value);
int MgMessageManagerSendNowVoidPtr(uint32_t destinationId, float priority, uint32_t keyId, void* value);
