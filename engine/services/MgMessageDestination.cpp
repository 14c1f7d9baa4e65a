// MgMessageDestination: handler registration, the ordered queue, dispatch
// to the handlers and the per-frame pass over the queue.
#include "MgMessageDestination.h"

#include "MgMessage.h"
#include "MgMessageClock.h"
#include "MgMessageHandler.h"
#include "MgMessageManager.h"
#include "R0Hash.h"

MgMessageDestination::MgMessageDestination(uint32_t id) : m_id(id), m_cursor(nullptr) {
  R0ListInit(&m_queue);
}

MgMessageDestination::MgMessageDestination(const char* name)
    : MgMessageDestination(R0HashString(name)) {}

MgMessageDestination::~MgMessageDestination() {
  while (m_queue.first) {
    MgMessage* copy = static_cast<MgMessage*>(m_queue.first);
    R0ListRemove(&m_queue, copy);
    delete copy;
  }
}

int MgMessageDestination::AddHandler(MgMessageHandler* handler) { return m_handlers.Add(handler); }

int MgMessageDestination::FindHandler(MgMessageHandler* handler) {
  for (uint32_t i = 0; i < m_handlers.GetCount(); ++i) {
    if (m_handlers.GetData()[i] == handler) return int(i);
  }
  return -1;
}

int MgMessageDestination::RemoveHandler(MgMessageHandler* handler) {
  int index = FindHandler(handler);
  if (index < 0) return -3;
  return m_handlers.RemoveAt(uint32_t(index));
}

// Higher priority first, then the earlier due time, then the earlier stamp.
static bool SortsBefore(const MgMessage* a, const MgMessage* b) {
  if (a->GetPriority() != b->GetPriority()) return a->GetPriority() > b->GetPriority();
  uint32_t dueA = a->GetTimeStamp() + a->GetDelay(), dueB = b->GetTimeStamp() + b->GetDelay();
  if (dueA != dueB) return dueA < dueB;
  return a->GetTimeStamp() < b->GetTimeStamp();
}

bool MgMessageDestination::Enqueue(const MgMessage& message) {
  MgMessage* copy = new MgMessage(message);
  if (!copy) return false;
  copy->SetState(MG_STATE_QUEUED);
  // From the tail, so that a copy goes behind every copy it equals.
  r0listnode* at = m_queue.last;
  while (at && SortsBefore(copy, static_cast<MgMessage*>(at))) at = at->prev;
  if (at)
    R0ListInsertAfter(&m_queue, at, copy);
  else
    R0ListAddHead(&m_queue, copy);
  return true;
}

static void NotifyWhen(MgMessage* message, uint32_t flag, uint32_t receiverId) {
  if (message->GetFlags() & flag) MgMessageManagerNotifySender(receiverId, message);
}

uint32_t MgMessageDestination::Dispatch(MgMessage* message) {
  uint32_t result = 0;
  // A handler may remove handlers while it runs, so the count is read anew.
  for (uint32_t i = m_handlers.GetCount(); i-- > 0;) {
    if (i >= m_handlers.GetCount()) continue;
    MgMessageHandler* handler = m_handlers.GetData()[i];
    if (!handler) continue;

    message->SetState(MG_STATE_OFFERED);
    NotifyWhen(message, MG_FLAG_NOTIFY_OFFERED, m_id);
    uint32_t r;
    if ((handler->GetFlags() & MG_HANDLER_OBSERVE_ONLY) ||
        handler->GetPriorityThreshold() > message->GetPriority()) {
      message->SetState(MG_STATE_OBSERVED);
      r = handler->Observe(m_id, message);
      NotifyWhen(message, MG_FLAG_NOTIFY_OBSERVED, m_id);
    } else {
      r = handler->Handle(m_id, message);
      if (r & MG_RESULT_DECLINED) {
        message->SetState(MG_STATE_DECLINED);
        NotifyWhen(message, MG_FLAG_NOTIFY_DECLINED, m_id);
      } else {
        result |= MG_DISPATCH_HANDLED;
        message->SetState(MG_STATE_HANDLED);
        NotifyWhen(message, MG_FLAG_NOTIFY_HANDLED, m_id);
      }
    }
    if (r & MG_RESULT_STOP) {
      message->SetState(MG_STATE_CONSUMED);
      result |= MG_DISPATCH_CONSUMED;
      NotifyWhen(message, MG_FLAG_NOTIFY_CONSUMED, m_id);
      return result;
    }
  }
  return result;
}

// Works on one copy; true when it is finished and leaves the queue.
static bool Deliver(MgMessageDestination* destination, MgMessage* copy, uint32_t now) {
  if (copy->GetTimeStamp() + copy->GetDelay() < now) {
    uint32_t result = destination->Dispatch(copy);
    if ((result & (MG_DISPATCH_HANDLED | MG_DISPATCH_CONSUMED)) ||
        !(copy->GetFlags() & MG_FLAG_STAY_QUEUED))
      return true;
  }
  if (copy->GetTimeStamp() + copy->GetLifetime() < now) {
    copy->SetState(MG_STATE_EXPIRED);
    if (copy->GetFlags() & MG_FLAG_NOTIFY_EXPIRED) {
      MgMessageManagerNotifySender(destination->GetId(), copy);
      return true;
    }
  }
  copy->SetState(MG_STATE_QUEUED);
  return false;
}

// The cursor moves on before a copy is worked on, so handlers may queue
// further copies here meanwhile. Once a copy leaves the queue, the pass
// ends; those behind it wait for the next frame.
void MgMessageDestination::ProcessQueue() {
  const uint32_t now = MgMessageGetMilliseconds();
  m_cursor = m_queue.first;
  while (m_cursor) {
    MgMessage* copy = static_cast<MgMessage*>(m_cursor);
    m_cursor = m_cursor->next;
    if (Deliver(this, copy, now)) {
      R0ListRemove(&m_queue, copy);
      delete copy;
      break;
    }
  }
  m_cursor = nullptr;
}

int MgMessageDestination::NotifyHandlers(uint32_t receiverId, MgMessage* message) {
  for (uint32_t i = 0; i < m_handlers.GetCount(); ++i) {
    MgMessageHandler* handler = m_handlers.GetData()[i];
    if (handler && (handler->Notify(receiverId, message) & MG_RESULT_STOP)) return 2;
  }
  return 0;
}
