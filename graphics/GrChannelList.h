// Render channels: one per camera that is drawn, with the cursor its
// interfaces are given, the frame stamp of its last render, its five draw
// lists and the texts queued on it this frame; and the list that hands
// channels to cameras.
#pragma once
#include <cstdint>

#include "GrDrawList.h"
#include "UtDynamicArray.h"
#include "UtList.h"
#include "UtString.h"

class ObCamera;
class UiInterface;

constexpr uint32_t GR_TEXT_ATTRIBUTE_BYTES = 52;  // the camera's text attribute block

struct GrTextRenderEntry {
  UtString text;
  uint8_t attributes[GR_TEXT_ATTRIBUTE_BYTES] = {};  // foreground, background (RGBA floats), transparency (u16) ...
  int32_t x = 0, y = 0;                              // pixels from the camera's viewport corner
};

struct GrRenderChannel {
  ObCamera* camera = nullptr;
  int32_t cursorX = 0, cursorY = 0, cursorButtons = 0;
  uint32_t frameStamp = 0;
  uint16_t splitPriority = 64;
  GrDrawList sorted, opaque, casters, receivers, onTop;
  UtList<GrTextRenderEntry> texts;

  GrRenderChannel();  // stamps the channel index counter into its lists and advances it
  void EmptyDrawLists();
};

// The interfaces drawn on one channel, head (front) to tail (back),
// threaded through the interfaces' own links.
struct GrInterfaceList {
  UiInterface* first = nullptr;
  UiInterface* last = nullptr;
  uint32_t count = 0;

  void AddHead(UiInterface* ui);
  void AddTail(UiInterface* ui);
  void InsertBefore(UiInterface* other, UiInterface* ui);  // nearer the head than other
  void InsertAfter(UiInterface* other, UiInterface* ui);
  void Remove(UiInterface* ui);
  bool Holds(UiInterface* ui) const;
};

class GrChannelList {
public:
  explicit GrChannelList(uint32_t capacity) : m_channels(capacity) {}

  // The camera's requested channel, or the first free one: its index and
  // bit come back; -6 when that channel is past the capacity. A camera
  // that held the channel loses it (index -1, mask 0).
  int AddCamera(ObCamera* camera, uint32_t* mask, int32_t* index);
  int RemoveAt(uint32_t i);  // -6 past the count
  int FindCamera(ObCamera* camera, uint32_t* index);  // -5 when no channel holds it
  int RemoveCamera(ObCamera* camera);                // 1 when no channel holds it
  void Reset();

  // Past the capacity: the last channel; past the count: the count grows.
  GrRenderChannel* At(uint32_t i) { return m_channels.At(i); }
  uint32_t GetCount() const { return m_channels.GetCount(); }
  uint32_t GetCapacity() const { return m_channels.GetCapacity(); }
  uint32_t GetFirstFree() const { return m_firstFree; }

private:
  UtDynamicArray<GrRenderChannel, 0, 0> m_channels;
  uint32_t m_firstFree = 0;
};
