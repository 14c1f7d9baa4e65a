// The graphics manager's channels: handing them to cameras each frame,
// queueing drawn objects into their draw lists, camera texts, cursors, and
// the interface lists of the channels.
#include "GrGraphicsManager.h"

#include "EvEventManager.h"
#include "GrGraphicsManagerState.h"
#include "ObCamera.h"
#include "ObDraw.h"
#include "R0GrFrame.h"
#include "R0GrObject.h"
#include "R0GrText.h"
#include "RsResourceManager.h"
#include "UiInterface.h"

#include <cstring>

// Hands render channels to the cameras that are switched on, then sorts each frame's objects,
// texts and interfaces into those channels. GrGraphicsManagerUpdateChannels has to run before
// objects are queued, because queueing goes by the channel mask and index it leaves in each
// camera. In single-channel mode it also begins the rendering, and opaque objects and texts are
// then drawn at once instead of being stored. Cameras, draw lists and cursors work on the current
// state, while interfaces and the channel queries go through GrGraphicsManagerGetState and so can
// reach a level that is still loading.
static GrGraphicsManagerState* current() { return g_GrManager.current; }

// Channels to cameras -------------------------------------------------------------------

static void freeChannelOf(GrGraphicsManagerState* state, ObCamera* camera) {
  // If the list does not give the channel up, the camera keeps its index and mask, so the two
  // sides stay in agreement.
  if (state->channels.RemoveAt(uint32_t(camera->channelIndex)) != 0) return;
  camera->channelIndex = -1;
  camera->channelMask = 0;
}

static void beginSingleChannel(GrGraphicsManagerState* state) {
  ObCamera* camera = state->channels.At(0)->camera;
  if (!camera) return;
  camera->UpdateFrustum();
  // The viewport is set before the clear and the grid, so that both apply to this camera's view.
  // The grid comes first after the clear and objects are drawn over it.
  R0GrSetViewport(camera->viewport);
  R0GrBeginRender();
  R0GrClear(3, camera->clearColor);
  GrGraphicsManagerDrawGrid();
}

// One pass over the loaded cameras: a camera that is on without a channel gets one, and a camera
// that is off but still holds one loses it. A channel mask of 0 is the sign of having none.
int GrGraphicsManagerUpdateChannels() {
  GrGraphicsManagerState* state = current();
  if (!g_GrManager.active || !state) return 0;
  GrChannelList& channels = state->channels;
  ObCamera** cameras = nullptr;
  uint32_t count = 0;
  if (RsResourceManager::GetCameraList(&cameras, &count) == 0 && cameras) {
    // Cameras that found the channels full wait for the end of the pass, when cameras later in the
    // list may have freed some. With two channels held by A and B, and C ahead of A in the list, C
    // gets -6 first; A, now off, is then freed and the second try can place C.
    UtArray<ObCamera*, GR_MAX_CHANNELS, 1> waiting;
    for (uint32_t n = 0; n < count; ++n) {
      ObCamera* camera = cameras[n];
      if (!camera) continue;
      if (camera->on && camera->channelMask == 0) {
        const int32_t requested = camera->GetRequestedChannel();
        // -1 asks for no particular channel. Any other negative request turns into a huge unsigned
        // number, -2 into 4294967294, and fails the count test.
        if (requested != -1 && uint32_t(requested) < channels.GetCount()) {
          if (ObCamera* occupant = channels.At(uint32_t(requested))->camera) {
            // The occupant is switched off as well as freed: a camera that is on with an empty
            // mask would be handed a channel again by this same loop.
            occupant->SetCameraOnOff(false);
            freeChannelOf(state, occupant);
          }
        }
        if (channels.AddCamera(camera, &camera->channelMask, &camera->channelIndex) == -6) waiting.Add(camera);
      } else if (!camera->on && camera->channelMask != 0) {
        freeChannelOf(state, camera);
      }
    }
    for (uint32_t n = 0; n < waiting.GetCount(); ++n) {
      ObCamera* camera = waiting.GetData()[n];
      channels.AddCamera(camera, &camera->channelMask, &camera->channelIndex);
    }
  }
  // Rendering begins already here because GrGraphicsManagerQueueDrawObject draws opaque objects
  // immediately in this mode.
  if (g_GrManager.singleChannel && channels.GetCount() > 0) beginSingleChannel(state);
  if (channels.GetCount() == 0 && g_GrManager.defaultViewport) R0GrSetViewport(g_GrManager.defaultViewport);
  return 0;
}

// Gives a channel at once, without waiting for the next update. A camera that already has one is
// left as it is. In single-channel mode the new camera takes the place of the occupant, whose
// index and mask are reset only after its removal succeeded.
int GrGraphicsManagerAssignCamera(ObCamera* camera) {
  GrGraphicsManagerState* state = current();
  if (!state || !camera) return -3;
  if (camera->channelMask) return 0;
  if (g_GrManager.singleChannel && state->channels.GetCount() > 0) {
    ObCamera* occupant = state->channels.At(0)->camera;
    const int result = state->channels.RemoveAt(0);
    if (result != 0) return result;
    if (occupant) occupant->channelIndex = -1, occupant->channelMask = 0;
  }
  return state->channels.AddCamera(camera, &camera->channelMask, &camera->channelIndex);
}

int GrGraphicsManagerRemoveCamera(ObCamera* camera) {
  GrGraphicsManagerState* state = current();
  if (!camera) return -3;
  // Without a state the answer is 1. The camera's index and mask are reset whatever the result,
  // unlike in freeChannelOf.
  const int result = state ? state->channels.RemoveCamera(camera) : 1;
  camera->channelIndex = -1;
  camera->channelMask = 0;
  return result;
}

// Queueing ------------------------------------------------------------------------------

int GrGraphicsManagerAddDrawObject(ObDraw* object) {
  GrGraphicsManagerState* state = current();
  if (!state || !object) return 0;
  const uint32_t mask = object->GetChannelMask();
  for (uint32_t i = 0; i < state->channels.GetCount(); ++i) {
    ObCamera* camera = state->channels.At(i)->camera;
    if (camera && (camera->channelMask & mask)) GrGraphicsManagerQueueDrawObject(uint32_t(camera->channelIndex), object);
  }
  return 0;
}

// Occlusion mode 2 puts an object in the depth-sorted list even when it is not translucent.
static bool drawsSorted(ObDraw* object) {
  R0GrObject* drawn = object->GetDrawObject();
  return drawn && (R0GrObjectIsTranslucent(drawn) || R0GrObjectGetOcclusionMode(drawn) == 2);
}

static GrDrawList& mainListFor(GrRenderChannel* channel, ObDraw* object) {
  // The on-top flag is tested first, so a translucent object with that flag goes to the on-top
  // list and not to the sorted one.
  if (object->GetFlags() & OB_FLAG_DRAW_ON_TOP) return channel->onTop;
  return drawsSorted(object) ? channel->sorted : channel->opaque;
}

// Clearing a draw list resets just its heads, so a node can still hold last frame's links. They
// must be gone before the object is appended, or the new list would run on into old objects.
static void clearNode(ObDraw* object, uint32_t i) {
  if (GrRenderNode* node = GrRenderNodeOf(object, i)) *node = {};
}

// Queue an object at most once per channel and frame: its node is cleared first, which would cut a
// list it is already threaded on.
int GrGraphicsManagerQueueDrawObject(uint32_t i, ObDraw* object) {
  GrGraphicsManagerState* state = current();
  if (!state || !object || state->channels.GetCapacity() == 0) return 0;
  if (g_GrManager.singleChannel) {
    if (state->channels.GetCount() == 0) return 0;
    GrRenderChannel* channel = state->channels.At(0);
    clearNode(object, 0);
    if (object->GetFlags() & OB_FLAG_DRAW_ON_TOP) channel->onTop.Append(object);
    else if (object->GetDrawObject() && R0GrObjectIsTranslucent(object->GetDrawObject())) channel->sorted.Append(object);
    else return object->Render(channel->camera);
    return 0;
  }
  GrRenderChannel* channel = state->channels.At(i);
  // The node index is cut to the last channel, as GrRenderNodeOf does: with 4 channels, index 9
  // becomes 3.
  if (i >= state->channels.GetCapacity()) i = state->channels.GetCapacity() - 1;
  // A channel stamped with the current millisecond takes no more objects; the call still answers
  // 0.
  if (channel->frameStamp == EvEventManager::GetMilliseconds()) return 0;
  if (!GrRenderNodeOf(object, i)) return 0;
  clearNode(object, i);
  // The three appends share one node but use different links, so an object can be in a main list,
  // the casters and the receivers together. The node is cleared before the first of them, since
  // clearing it later would lose links.
  mainListFor(channel, object).Append(object);
  if (state->shadow.on) {
    const uint32_t flags = object->GetFlags();
    if (flags & OB_FLAG_CAST_SHADOW) channel->casters.Append(object);
    if (flags & OB_FLAG_RECEIVE_SHADOW) channel->receivers.Append(object);
  }
  return 0;
}

// The lists are searched whole, so an object whose flags or priority
// changed since it was queued still leaves every list it is in.
int GrGraphicsManagerUnqueueDrawObject(ObDraw* object) {
  GrGraphicsManagerState* state = current();
  if (!state || !object) return 0;
  GrChannelList& channels = state->channels;
  if (g_GrManager.singleChannel) {
    if (channels.GetCount() == 0) return 0;
    GrRenderChannel* channel = channels.At(0);
    // Single-channel queueing fills only these two lists, so the others need no search.
    channel->onTop.Remove(object);
    channel->sorted.Remove(object);
    return 0;
  }
  const uint32_t nodes = object->renderNodes.GetCount();
  // An object cannot be in the lists of a channel it has no node for, so the walk stops at the
  // smaller of the two counts.
  for (uint32_t i = 0; i < nodes && i < channels.GetCount(); ++i) {
    GrRenderChannel* channel = channels.At(i);
    for (GrDrawList* list : {&channel->onTop, &channel->sorted, &channel->opaque, &channel->casters, &channel->receivers})
      list->Remove(object);
  }
  return 0;
}

// Texts ---------------------------------------------------------------------------------

struct GrTextColours {
  float foreground[4], background[4];
  uint16_t transparency;
};

void GrGraphicsManagerDrawTextEntry(GrTextRenderEntry& entry) {
  GrTextColours colours;
  // The attribute block begins with this layout: eight floats in 32 bytes, then the 16-bit
  // transparency at offset 32. With padding the copy takes 36 bytes, so the block must be at least
  // that long. Copying avoids reading the raw bytes through a pointer of another type.
  memcpy(&colours, entry.attributes, sizeof colours);
  R0GrSetTextColors(colours.foreground, colours.background);
  R0GrSetTextTransparency(colours.transparency);
  R0GrDrawText(entry.text.GetRecord(), entry.x, entry.y);
}

// Normally the text is stored in the camera's own channel and drawn later. In single-channel mode
// it is drawn at once into channel 0, whichever camera was passed, provided that channel has a
// camera with a viewport.
int GrGraphicsManagerAddCameraText(ObCamera* camera, const char* text, const void* attributes, int32_t x, int32_t y) {
  GrGraphicsManagerState* state = current();
  if (!state || !camera || !text) return GR_RESULT_NO_CHANNEL;
  GrChannelList& channels = state->channels;
  if (g_GrManager.singleChannel) {
    if (channels.GetCount() == 0 || !channels.At(0)->camera || !channels.At(0)->camera->viewport)
      return GR_RESULT_NO_CHANNEL;
    GrTextRenderEntry entry;
    if (attributes) memcpy(entry.attributes, attributes, sizeof entry.attributes);
    entry.text.Assign(text, 1);
    entry.x = x, entry.y = y;
    GrGraphicsManagerDrawTextEntry(entry);
    return 0;
  }
  if (camera->channelMask == 0 || camera->channelIndex == -1) return GR_RESULT_NO_CHANNEL;
  GrTextRenderEntry* entry = channels.At(uint32_t(camera->channelIndex))->texts.AddNew();
  if (!entry) return -4;
  entry->text.Assign(text, 1);
  if (attributes) memcpy(entry->attributes, attributes, sizeof entry->attributes);
  entry->x = x, entry->y = y;
  return 0;
}

// Channel queries and cursors -------------------------------------------------------------

uint32_t GrGraphicsManagerGetChannelCount() {
  GrGraphicsManagerState* state = GrGraphicsManagerGetState();
  return state ? state->channels.GetCount() : 0;
}

uint32_t GrGraphicsManagerGetChannelCapacity() {
  GrGraphicsManagerState* state = GrGraphicsManagerGetState();
  return state ? state->channels.GetCapacity() : 0;
}

ObCamera* GrGraphicsManagerGetChannelCamera(uint32_t i) {
  GrGraphicsManagerState* state = GrGraphicsManagerGetState();
  return state && i < state->channels.GetCount() ? state->channels.At(i)->camera : nullptr;
}

ObCamera* GrGraphicsManagerGetFirstCamera() {
  GrGraphicsManagerState* state = GrGraphicsManagerGetState();
  // Channels without a camera are skipped, so the result need not come from channel 0.
  for (uint32_t i = 0; state && i < state->channels.GetCount(); ++i)
    if (ObCamera* camera = state->channels.At(i)->camera) return camera;
  return nullptr;
}

// Channel i below the capacity of the current state, else null.
static GrRenderChannel* channelInRange(uint32_t i) {
  // The test is against the capacity, not the count, so cursor and split settings can be made for
  // a channel before a camera gets it.
  GrGraphicsManagerState* state = current();
  return state && i < state->channels.GetCapacity() ? state->channels.At(i) : nullptr;
}

int GrGraphicsManagerSetChannelParams(uint32_t i, int32_t x, int32_t y, int32_t buttons) {
  GrRenderChannel* channel = channelInRange(i);
  if (!channel) return GR_RESULT_CHANNEL_RANGE;
  channel->cursorX = x, channel->cursorY = y, channel->cursorButtons = buttons;
  return 0;
}

int GrGraphicsManagerSetChannelParamsByMask(uint32_t mask, int32_t x, int32_t y, int32_t buttons) {
  // Bit i stands for channel i: mask 0b101 sets channels 0 and 2. Bits past the capacity are
  // ignored, because the range error of the single call is dropped.
  for (uint32_t i = 0; i < GR_MAX_CHANNELS; ++i)
    if (mask >> i & 1) GrGraphicsManagerSetChannelParams(i, x, y, buttons);
  return 0;
}

int GrGraphicsManagerGetChannelCursor(uint32_t i, int32_t* x, int32_t* y) {
  GrRenderChannel* channel = channelInRange(i);
  if (!channel) return GR_RESULT_CHANNEL_RANGE;
  if (x) *x = channel->cursorX;
  if (y) *y = channel->cursorY;
  return 0;
}

// A channel out of range reads as no buttons, not as an error.
int32_t GrGraphicsManagerGetChannelButtons(uint32_t i) {
  GrRenderChannel* channel = channelInRange(i);
  return channel ? channel->cursorButtons : 0;
}

int GrGraphicsManagerSetChannelSplitPriority(uint32_t i, uint16_t priority) {
  GrRenderChannel* channel = channelInRange(i);
  if (!channel) return GR_RESULT_CHANNEL_RANGE;
  channel->splitPriority = priority;
  return 0;
}

// Interfaces ----------------------------------------------------------------------------

static GrInterfaceList* interfaceList(uint32_t channel) {
  GrGraphicsManagerState* state = GrGraphicsManagerGetState();
  return state ? state->interfaceLists.At(channel) : nullptr;
}

static GrInterfaceList* listOf(UiInterface* ui) {
  // Channel id -1 marks an interface that is in no list.
  return ui && ui->GetChannelID() != -1 ? interfaceList(uint32_t(ui->GetChannelID())) : nullptr;
}

// An interface added to the list the render pass is on is updated at once.
static int linked(GrInterfaceList* list, uint32_t channel, UiInterface* ui) {
  // The id is what listOf later uses to find the list again, so each way of adding an interface
  // ends here. If the update below runs, its result becomes the answer of the add or insert.
  ui->SetChannelID(int32_t(channel));
  GrGraphicsManagerState* state = GrGraphicsManagerGetState();
  if (state && list == state->currentInterfaceList && state->currentChannel)
    return ui->Update(state->currentChannel->camera);
  return 0;
}

int GrGraphicsManagerAddInterface(uint32_t channel, UiInterface* ui) {
  GrInterfaceList* list = interfaceList(channel);
  if (!list || !ui) return -3;
  list->AddHead(ui);
  return linked(list, channel, ui);
}

int GrGraphicsManagerInsertInterface(uint32_t channel, UiInterface* other, UiInterface* ui) {
  GrInterfaceList* list = interfaceList(channel);
  if (!list || !ui) return -3;
  // A neighbour that is not in this channel's list is replaced by null, so the new interface is
  // never linked beside one from another list.
  list->InsertBefore(list->Holds(other) ? other : nullptr, ui);
  return linked(list, channel, ui);
}

int GrGraphicsManagerInsertInterfaceBehind(uint32_t channel, UiInterface* other, UiInterface* ui) {
  GrInterfaceList* list = interfaceList(channel);
  if (!list || !ui) return -3;
  list->InsertAfter(list->Holds(other) ? other : nullptr, ui);
  return linked(list, channel, ui);
}

int GrGraphicsManagerRemoveInterface(UiInterface* ui) {
  GrInterfaceList* list = listOf(ui);
  if (!list) return -3;
  GrGraphicsManagerState* state = GrGraphicsManagerGetState();
  // A render pass may be about to visit this interface. Its next pointer is moved on first, while
  // the links are still intact: towards the head when interfacePass is set, otherwise towards the
  // tail.
  if (state->nextInterface == ui) state->nextInterface = state->interfacePass ? ui->Previous() : ui->Next();
  list->Remove(ui);
  ui->SetChannelID(-1);
  return 0;
}

int GrGraphicsManagerSetInterfaceFront(UiInterface* ui) {
  GrInterfaceList* list = listOf(ui);
  if (!list) return -3;
  // The interface stays in its channel, so its id is kept and no update runs.
  list->Remove(ui);
  list->AddHead(ui);
  return 0;
}

int GrGraphicsManagerSetInterfaceBack(UiInterface* ui) {
  GrInterfaceList* list = listOf(ui);
  if (!list) return -3;
  list->Remove(ui);
  list->AddTail(ui);
  return 0;
}

int GrGraphicsManagerMoveInterfaceForward(UiInterface* ui) {
  GrInterfaceList* list = listOf(ui);
  if (!list || !list->Holds(ui) || !ui->Previous()) return 0;
  // The neighbour is read before the removal, since the interface's own links are not to be relied
  // on after it. In the list A, B, C, moving C forward remembers B, takes C out and puts it before
  // B, giving A, C, B. The front interface has no neighbour ahead and stays put.
  UiInterface* other = ui->Previous();
  list->Remove(ui);
  list->InsertBefore(other, ui);
  return 0;
}

int GrGraphicsManagerMoveInterfaceBackward(UiInterface* ui) {
  GrInterfaceList* list = listOf(ui);
  if (!list || !list->Holds(ui) || !ui->Next()) return 0;
  // The mirror of moving forward: in A, B, C, moving A backward gives B, A, C.
  UiInterface* other = ui->Next();
  list->Remove(ui);
  list->InsertAfter(other, ui);
  return 0;
}

// Front is the head of the list, where GrGraphicsManagerAddInterface puts new interfaces, so the
// latest one added is in front until the order is changed.
UiInterface* GrGraphicsManagerGetFrontInterface(uint32_t channel) {
  GrInterfaceList* list = interfaceList(channel);
  return list ? list->first : nullptr;
}

UiInterface* GrGraphicsManagerGetBackInterface(uint32_t channel) {
  GrInterfaceList* list = interfaceList(channel);
  return list ? list->last : nullptr;
}
