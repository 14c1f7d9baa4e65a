// Interface items: one element of a screen drawn over the 3D view. The base
// item shows the draw object of an attached world object (or nothing); the
// subclasses show a text or a native edit field. An item belongs to at most
// one interface, which gives it one draw-list entry; the entry draws and
// picks, the item decides what it shows and where.
#pragma once
#include <cstdint>

#include "MpSegment.h"
#include "R0Texture.h"

class ObPosition;
class UiInterface;
struct UiItemDrawEntry;
struct RsUiItemData;

enum : uint32_t {
  UI_ITEM_CURSOR = 0x1,       // cursor-interactive
  UI_ITEM_VISIBLE = 0x2,
  UI_ITEM_PIXEL_ALPHA = 0x4,  // transparent sprite pixels miss
  UI_ITEM_MARK = 0x8,         // free for the screen's author
};

// Told of each item, interface and font the interface layer deletes, so
// that whatever names them elsewhere (the handles scripts hold) can forget
// them first. One hook, set from above; none by default.
typedef void (*UiForgetHook)(const void* thing);
void UiSetForgetHook(UiForgetHook hook);
void UiForget(const void* thing);

class UiItem {
public:
  explicit UiItem(int32_t priority);
  // From an item record's data (flags, type id, priority, x, y); null
  // without memory.
  static UiItem* UiItemFromRecord(const RsUiItemData* record);
  virtual ~UiItem();

  virtual ObPosition* GetObject();
  virtual int SetObject(ObPosition* object);
  virtual int GetPosition(int32_t* x, int32_t* y);
  virtual int SetPosition(int32_t x, int32_t y);
  virtual int GetScale(MpVector3D* out);
  virtual int SetScale(const MpVector3D* scale);
  virtual uint32_t GetDrawType();
  virtual void* GetDrawData();
  virtual bool IsResolutionScaled();
  virtual int GetRenderScale(MpVector3D* out);
  virtual int Draw();
  virtual int DrawToTexture(R0TextureHandle texture);
  virtual bool HitTest(int x, int y, const MpSegment* pickRay);

  int32_t GetType() const { return m_type; }
  UiInterface* GetInterface() const { return m_interface; }
  UiItemDrawEntry* GetEntry() const { return m_entry; }
  int32_t GetPriority() const { return m_priority; }
  int SetPriority(int32_t priority);
  bool GetVisibility() const { return m_flags & UI_ITEM_VISIBLE; }
  int SetVisibility(bool on);
  bool GetCursorInteractive() const { return m_flags & UI_ITEM_CURSOR; }
  int SetCursorInteractive(bool on);
  bool GetPixelAlphaCheck() const { return m_flags & UI_ITEM_PIXEL_ALPHA; }
  int SetPixelAlphaCheck(bool on);
  bool GetMark() const { return m_flags & UI_ITEM_MARK; }
  int SetMark(bool on);
  int Move(int32_t dx, int32_t dy);

  UiItem(const UiItem&) = delete;
  UiItem& operator=(const UiItem&) = delete;

protected:
  explicit UiItem(const RsUiItemData* record);
  // The render scale with the texture's share of the interface's viewport.
  void ScaleToTexture(MpVector3D* scale, R0TextureHandle texture);
  // Points the entry at what the item shows now.
  void RefreshEntryContent();

private:
  friend class UiInterface;
  int32_t m_type;
  uint32_t m_flags;
  int32_t m_x, m_y;
  int32_t m_priority;
  UiInterface* m_interface = nullptr;
  ObPosition* m_object = nullptr;
  UiItemDrawEntry* m_entry = nullptr;
};

// An item with a state value for the screen's scripts.
class UiControl : public UiItem {
public:
  UiControl();
  static UiControl* UiControlFromRecord(const RsUiItemData* record);
  virtual int32_t GetState();
  virtual int SetState(int32_t state);

protected:
  explicit UiControl(const RsUiItemData* record) : UiItem(record) {}
  int32_t m_state = 0;
  int32_t m_previousState = 0;
};
