// Render channels, the channel list that hands them to cameras, and the
// interface lists of the channels.
#include "GrChannelList.h"

#include "GrGraphicsManagerState.h"
#include "ObCamera.h"
#include "UiInterface.h"

// Hands cameras their render channels and threads interfaces into doubly linked lists through the
// interfaces' own links. A camera gets the channel it requests or the lowest free one, emptied of
// texts and draw lists before use. m_firstFree stays at the lowest index without a camera, which
// may equal the count, and the manager's index counter is set back whenever the list shrinks.
GrRenderChannel::GrRenderChannel() {
  // The draw lists find an object's render node by this number, so channels have to be constructed
  // in index order for it to match their place.
  const uint32_t index = g_GrManager.channelIndexCounter++;
  // These three lists share the main link, so an object can be in only one of them per channel;
  // casters and receivers have links of their own.
  sorted.Init(GR_LINK_MAIN, index);
  opaque.Init(GR_LINK_MAIN, index);
  onTop.Init(GR_LINK_MAIN, index);
  casters.Init(GR_LINK_CASTER, index);
  receivers.Init(GR_LINK_RECEIVER, index);
}

void GrRenderChannel::EmptyDrawLists() {
  for (GrDrawList* list : {&sorted, &opaque, &casters, &receivers, &onTop}) list->Clear();
}

// Interface lists ---------------------------------------------------------------------

// The interfaces' own list links: next toward the tail (the back).
void GrInterfaceList::AddHead(UiInterface* ui) {
  // Both links are overwritten, so the interface must already be out of any other list.
  ui->prev = nullptr;
  ui->next = first;
  if (first) first->prev = ui;
  else last = ui;
  first = ui;
  ++count;
}

void GrInterfaceList::AddTail(UiInterface* ui) {
  ui->next = nullptr;
  ui->prev = last;
  if (last) last->next = ui;
  else first = ui;
  last = ui;
  ++count;
}

void GrInterfaceList::InsertBefore(UiInterface* other, UiInterface* ui) {
  if (!other || other == first) return AddHead(ui);
  ui->next = other;
  ui->prev = other->prev;
  other->prev->next = ui;
  other->prev = ui;
  ++count;
}

void GrInterfaceList::InsertAfter(UiInterface* other, UiInterface* ui) {
  if (!other || other == last) return AddTail(ui);
  ui->prev = other;
  ui->next = other->next;
  other->next->prev = ui;
  other->next = ui;
  ++count;
}

bool GrInterfaceList::Holds(UiInterface* ui) const {
  for (UiInterface* at = first; at; at = at->Next())
    if (at == ui) return true;
  return false;
}

void GrInterfaceList::Remove(UiInterface* ui) {
  // An interface with null links that is not in this list would otherwise null first and last and
  // lower the count.
  if (!Holds(ui)) return;
  if (ui->prev) ui->prev->next = ui->next;
  else first = ui->Next();
  if (ui->next) ui->next->prev = ui->prev;
  else last = ui->Previous();
  ui->next = ui->prev = nullptr;
  --count;
}

// Channel list ------------------------------------------------------------------------

int GrChannelList::AddCamera(ObCamera* camera, uint32_t* mask, int32_t* index) {
  *mask = 0;
  *index = -1;
  const int32_t requested = camera->GetRequestedChannel();
  const uint32_t i = requested == -1 ? m_firstFree : uint32_t(requested);
  // Tested first because At answers an index past the capacity with the last channel.
  if (i >= GetCapacity()) return -6;
  GrRenderChannel* channel = At(i);
  // The camera that held the channel must not keep its index and bit, or
  // switching it off later would free the new camera's channel.
  if (channel->camera && channel->camera != camera) {
    channel->camera->channelIndex = -1;
    channel->camera->channelMask = 0;
  }
  channel->camera = camera;
  channel->texts.Clear();
  channel->EmptyDrawLists();
  *index = int32_t(i);
  *mask |= 1u << i;
  // With channels 0 and 2 taken, filling 1 moves m_firstFree past 2 to 3, the count.
  if (i == m_firstFree)
    while (m_firstFree < GetCount() && At(m_firstFree)->camera) ++m_firstFree;
  return 0;
}

int GrChannelList::RemoveAt(uint32_t i) {
  if (i >= GetCount()) return -6;
  GrRenderChannel* channel = At(i);
  channel->camera = nullptr;
  channel->texts.Clear();
  channel->EmptyDrawLists();
  // Free channels at the end go too: with only 0 and 2 taken, removing 2 leaves a count of 1. A
  // gap in the middle stays, as closing it would shift other cameras' indices.
  if (i == GetCount() - 1) {
    uint32_t count = i;
    while (count > 0 && !At(count - 1)->camera) --count;
    m_channels.Resize(count);
    g_GrManager.channelIndexCounter = count;
  }
  if (i < m_firstFree) m_firstFree = i;
  return 0;
}

int GrChannelList::FindCamera(ObCamera* camera, uint32_t* index) {
  for (uint32_t i = 0; i < GetCount(); ++i) {
    if (At(i)->camera != camera) continue;
    *index = i;
    return 0;
  }
  return -5;
}

int GrChannelList::RemoveCamera(ObCamera* camera) {
  uint32_t i = 0;
  if (FindCamera(camera, &i) != 0) return 1;
  return RemoveAt(i);
}

void GrChannelList::Reset() {
  m_channels.Resize(0);
  m_firstFree = 0;
  g_GrManager.channelIndexCounter = 0;
  g_GrManager.depthSortMask = 0;
}
