// The message manager: one destination map while a level is active, the
// posting of messages and their delivery once a frame.
#include "MgMessageManager.h"

#include "MgMessage.h"
#include "MgMessageClock.h"
#include "MgMessageDestination.h"
#include "MgMessageDestinationMap.h"
#include "R0Hash.h"

// Routes messages to destinations by id through the map held here, which exists from SetupLevel to
// ResetLevel. The Send functions build a message and pass it to Post, which either dispatches it
// on the spot or leaves a copy in the destination's queue. Process later walks those queues, and
// the destinations report back through NotifySender, which looks the sender up in the same map.
// Codes below zero are failures: -4 for no map or no memory, -3 for an unknown destination or a
// bad handler.
static MgMessageDestinationMap* s_map = nullptr;

int MgMessageManagerInit() { return 0; }
void MgMessageManagerShutDown() {}

// A map left from a level that was never reset would otherwise be lost
// with every destination and queued copy in it.
int MgMessageManagerSetupLevel() {
  MgMessageManagerResetLevel();
  s_map = new MgMessageDestinationMap;
  return s_map ? 0 : -4;
}

// Deleting null does nothing, so a second reset is harmless. Clearing the pointer is what makes
// later calls answer -4.
void MgMessageManagerResetLevel() {
  delete s_map;
  s_map = nullptr;
}

// The destination under id, made when missing: 0, or -4.
static int Obtain(uint32_t id, MgMessageDestination** out) {
  MgMessageDestination* destination = s_map->Find(id);
  if (!destination) {
    destination = new MgMessageDestination(id);
    if (!destination) return -4;
    // The map owns the destination only once Insert succeeds; until then it has to be deleted
    // here.
    if (s_map->Insert(destination) < 0) {
      delete destination;
      return -4;
    }
  }
  if (out) *out = destination;
  return 0;
}

// Asking for an id that already exists succeeds and leaves that destination, its handlers and its
// queue as they are.
int MgMessageManagerCreateDestination(uint32_t id) {
  if (!s_map) return -4;
  return Obtain(id, nullptr);
}

int MgMessageManagerCreateDestinationByName(const char* name) {
  return MgMessageManagerCreateDestination(R0HashString(name));
}

int MgMessageManagerAddHandler(uint32_t destinationId, MgMessageHandler* handler) {
  if (!s_map) return -4;
  if (!handler) return -3;
  MgMessageDestination* destination;
  // Registering makes the destination when needed, so no separate create call has to come first. A
  // full handler table still gives -6 from AddHandler.
  int result = Obtain(destinationId, &destination);
  if (result < 0) return result;
  return destination->AddHandler(handler);
}

int MgMessageManagerRemoveHandler(uint32_t destinationId, MgMessageHandler* handler) {
  if (!s_map) return -4;
  MgMessageDestination* destination = s_map->Find(destinationId);
  if (!destination || !handler) return -3;
  return destination->RemoveHandler(handler);
}

// Unlike AddHandler, posting never creates a destination: an id nobody has registered gives -3,
// and the message is left untouched.
int MgMessageManagerPost(uint32_t destinationId, MgMessage* message) {
  if (!s_map) return -4;
  MgMessageDestination* destination = s_map->Find(destinationId);
  if (!destination) return -3;
  // The stamp must be set before queueing, because the queue copies the message and sorts by stamp
  // plus delay. Posted at 1000 with delay 50, a copy is due once the clock has passed 1050.
  message->SetTimeStamp(MgMessageGetMilliseconds());
  message->SetState(MG_STATE_POSTING);
  int result = 0;
  // An immediate message is dispatched whatever its delay, and handlers run inside this call. The
  // dispatch result is dropped, so 0 does not mean that a handler took it.
  if (message->GetFlags() & MG_FLAG_IMMEDIATE)
    destination->Dispatch(message);
  else if (!destination->Enqueue(*message))
    result = -1;
  // Only the caller's message goes back to idle; a queued copy keeps its own state.
  message->SetState(MG_STATE_IDLE);
  return result;
}

int MgMessageManagerProcess() {
  if (!s_map) return -4;
  // By id rather than by position: handlers may add destinations meanwhile.
  MgMessageDestination* destination = s_map->FindNext(nullptr);
  while (destination) {
    // The id is kept by value to find the next place even if the array shifts. With destinations 5
    // and 9, a handler at 5 that adds 7 gets it processed in this same walk, while an added 3
    // waits for the next one.
    uint32_t id = destination->GetId();
    destination->ProcessQueue();
    destination = s_map->FindNext(&id);
  }
  return 0;
}

// Runs one pass over a single queue. The pass ends as soon as a copy leaves, so one call does not
// necessarily empty the queue.
int MgMessageManagerProcessDestination(uint32_t id) {
  if (!s_map) return -4;
  MgMessageDestination* destination = s_map->Find(id);
  if (!destination) return -3;
  destination->ProcessQueue();
  return 0;
}

// Destinations call this while they work on a message whose notify flags ask for it. The message
// state must already be set, since the sender's handlers read the event from it. A stop from those
// handlers ends only the notification and is not passed on.
int MgMessageManagerNotifySender(uint32_t receiverId, MgMessage* message) {
  if (!s_map) return -4;
  MgMessageDestination* sender = s_map->Find(message->GetSender());
  if (!sender) return -3;
  sender->NotifyHandlers(receiverId, message);
  return 0;
}

// Builds a message with one parameter, posts it and lets it go.
template <typename Value>
static int Send(uint32_t flags, uint32_t destinationId, uint32_t senderId, float priority,
                uint32_t delay, uint32_t lifetime, uint32_t keyId, const Value& value,
                int (MgMessage::*setParam)(uint32_t, Value)) {
  // A local message is enough: Post either finishes the dispatch before it returns or queues a
  // copy.
  MgMessage message;
  int result;
  // The first setter that fails ends the send with its code, before anything is posted.
  if ((result = message.SetFlags(flags)) < 0) return result;
  if ((result = message.SetSender(senderId)) < 0) return result;
  if ((result = message.SetPriority(priority)) < 0) return result;
  if ((result = message.SetDelay(delay)) < 0) return result;
  if ((result = message.SetLifetime(lifetime)) < 0) return result;
  if ((result = (message.*setParam)(keyId, value)) < 0) return result;
  return MgMessageManagerPost(destinationId, &message);
}

int MgMessageManagerSendS32(uint32_t flags, uint32_t destinationId, uint32_t senderId, float priority,
                            uint32_t delay, uint32_t lifetime, uint32_t keyId, long value) {
  return Send<long>(flags, destinationId, senderId, priority, delay, lifetime, keyId, value,
                    &MgMessage::SetParamS32);
}

int MgMessageManagerSendU32(uint32_t flags, uint32_t destinationId, uint32_t senderId, float priority,
                            uint32_t delay, uint32_t lifetime, uint32_t keyId, unsigned long value) {
  return Send<unsigned long>(flags, destinationId, senderId, priority, delay, lifetime, keyId, value,
                             &MgMessage::SetParamU32);
}

int MgMessageManagerSendF32(uint32_t flags, uint32_t destinationId, uint32_t senderId, float priority,
                            uint32_t delay, uint32_t lifetime, uint32_t keyId, float value) {
  return Send<float>(flags, destinationId, senderId, priority, delay, lifetime, keyId, value,
                     &MgMessage::SetParamF32);
}

int MgMessageManagerSendString(uint32_t flags, uint32_t destinationId, uint32_t senderId, float priority,
                               uint32_t delay, uint32_t lifetime, uint32_t keyId, const UtString& value) {
  // Value is named as a reference type here so that it matches the parameter of SetParamString.
  return Send<const UtString&>(flags, destinationId, senderId, priority, delay, lifetime, keyId, value,
                               &MgMessage::SetParamString);
}

int MgMessageManagerSendVoidPtr(uint32_t flags, uint32_t destinationId, uint32_t senderId, float priority,
                                uint32_t delay, uint32_t lifetime, uint32_t keyId, void* value) {
  return Send<void*>(flags, destinationId, senderId, priority, delay, lifetime, keyId, value,
                     &MgMessage::SetParamVoidPtr);
}

// Sender, delay and lifetime are passed as 0; the immediate path reads neither delay nor lifetime.
int MgMessageManagerSendNowS32(uint32_t destinationId, float priority, uint32_t keyId, long value) {
  return MgMessageManagerSendS32(MG_FLAG_IMMEDIATE, destinationId, 0, priority, 0, 0, keyId, value);
}

int MgMessageManagerSendNowU32(uint32_t destinationId, float priority, uint32_t keyId, unsigned long value) {
  return MgMessageManagerSendU32(MG_FLAG_IMMEDIATE, destinationId, 0, priority, 0, 0, keyId, value);
}

int MgMessageManagerSendNowF32(uint32_t destinationId, float priority, uint32_t keyId, float value) {
  return MgMessageManagerSendF32(MG_FLAG_IMMEDIATE, destinationId, 0, priority, 0, 0, keyId, value);
}

int MgMessageManagerSendNowString(uint32_t destinationId, float priority, uint32_t keyId, const UtString& value) {
  return MgMessageManagerSendString(MG_FLAG_IMMEDIATE, destinationId, 0, priority, 0, 0, keyId, value);
}

int MgMessageManagerSendNowVoidPtr(uint32_t destinationId, float priority, uint32_t keyId, void* value) {
  return MgMessageManagerSendVoidPtr(MG_FLAG_IMMEDIATE, destinationId, 0, priority, 0, 0, keyId, value);
}
