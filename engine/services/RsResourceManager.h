// The resource manager as the rest of the program meets it: the game's
// level registry with its object bindings, resource lookups by kind and id,
// names to ids, the archives (global, level, extension), the level and
// interface forms, and the loading progress display.
#pragma once
#include <cstdint>

#include "RsFormRegistry.h"
#include "RsManager.h"

// The Win32 headers spell macros of these names; wherever this header is
// seen, the lookups are the resource manager's.
#ifdef FindResource
#undef FindResource
#endif
#ifdef UnlockResource
#undef UnlockResource
#endif

class ObBase;
class UtDict;
class UtEndian;
struct RsBlockForm;
struct RsTableEntry;
struct RsLevelSlot;

class UtTable;
class UtData;
class UtString;
class SnSound;
class UiItem;
class UiInterface;
struct R0GrViewport;
struct R0PixelMap;
struct R0String;
typedef uint32_t R0TextureHandle;  // 0 for none
class ObCamera;
struct R0GrFont;
struct RsObjectHandle;
typedef void (*ObCallback)(ObBase* object, uint32_t argument);
typedef int  (*ObStepFunction)(ObBase* object, uint32_t argument);

// One row of a binding table: what the game attaches to a world object.
struct ObjectBinding {
  uint32_t key;  // object type id (first table) or instance id (second table)
  ObCallback init;
  ObCallback del;
  uint32_t userData;
  const ObStepFunction* steps;  // zero-terminated, or null
};

enum : uint32_t {
  RS_BINDING_BY_TYPE = 0,      // the first table
  RS_BINDING_BY_INSTANCE = 1,  // the second table
};

struct RsLevelInitInfo {
  uint16_t levelId;
  uint16_t phase;  // 0 activated on the main thread, 1 loaded in the background
  int32_t status;
  uint16_t GetLevelID() const { return levelId; }
  bool IsBackground() const { return phase != 0; }
  int32_t GetStatus() const { return status; }
};

typedef void (*RsLevelProc)(RsLevelInitInfo* info);

// One row of the game's level registry.
struct RsLevelRecord {
  uint32_t levelId;  // 16 bits used
  RsLevelProc procedure;
  ObjectBinding* bindings;
  uint32_t bindingCount;
  ObjectBinding* secondBindings;
  uint32_t secondCount;
  RsFormRegRow* extraForms;  // read for level 0 only
  uint32_t extraFormCount;
};

typedef void (*RsLoadCallback)(int status, uint16_t levelId);
typedef void (*RsProgressCallback)(R0GrViewport* viewport, uint16_t levelId, float fraction);

enum : uint16_t { RS_NO_LEVEL = 0xFFFF };

// Id bits of a lookup beyond the entry index and the store.
enum : uint32_t {
  RS_ID_PREPARE = 0x00010000,    // prepare the entry as a resource blob
  RS_ID_EXTENSION = 0x00020000,  // look in the extension manager's stores
  RS_ID_STORE_MASK = 0xF0000000,
  RS_ID_STORE_RESIDENT = 0x80000000,   // the manager's own resident tables
  RS_ID_STORE_ON_DEMAND = 0x20000000,  // the manager's own on-demand tables
  RS_ID_STORE_LEVEL_ON_DEMAND = 0x10000000,
  RS_ID_STORE_BUILT_IN = 0x40000000,  // the built-in object records
};

// A sound's parameter set, copied out of its "SsFm" record.
struct RsSoundSettings {
  uint16_t first;
  float level;  // 0-1
  uint16_t third;
  uint32_t values[5];
};

class RsResourceManager {
public:
  // Keeps the registry, sorted by level id with each table sorted by key,
  // and registers the forms with the engine manager.
  static int  Init(RsLevelRecord* records, uint32_t count, uint32_t appContext);
  static void ShutDown();
  static int      LoadLevel(uint16_t levelId, RsLoadCallback callback);
  static int      PollLevelLoad();  // 0: no loader thread is ever started
  static int      FindLevelRecord(uint16_t levelId, RsLevelRecord** out);
  static int      FindLevelForm(uint16_t levelId, void** entry);
  static uint16_t GetStartLevel();

  // The level change at the end of a frame, and the level steps it ends with.
  static int  ReinitializeManagers(uint16_t levelId);
  static void UnloadActiveLevel();
  static int  ActivateLevel(uint16_t levelId);

  // Bindings of the game's registry, by key in the first or second table.
  static int FindObjectBinding(uint32_t key, ObjectBinding** out, uint32_t table);
  static int ApplyObjectBinding(ObBase* object, const ObjectBinding* binding);

  // The caller's level slot.
  static uint16_t GetLevelID();
  static ObBase*  GetWorldObject();
  static int      FindWorldObject(ObBase** out);  // -3007 when the level has none
  static int      GetCameraList(ObCamera*** cameras, uint32_t* count);

  // World objects made in the caller's level slot, found by id there, and
  // deleted from it. CreateObject gives null on failure; CreateObjectInstance
  // gives its code.
  static ObBase* CreateObject(uint32_t resourceId);
  static int     CreateObjectInstance(uint32_t resourceId, ObBase** out);
  static ObBase* GetObject(uint32_t objectId);
  static int     DeleteObjectByID(uint32_t objectId);
  static int     DeleteObject(ObBase* object);  // the end of ObBase::Delete
  static int     LoadDictionary(int32_t dictionaryId, UtDict* dictionary);

  // Fonts and native controls of the caller's level slot, torn down with it.
  static R0GrFont* CreateFont(void* fontResource, uint32_t width, uint32_t height, uint32_t style);
  static int       DeleteFont(R0GrFont* font);
  static int       RegisterEditControl(UiItem* control);
  static int       UnregisterEditControl(UiItem* control);

  // Lookups. FindResource fills the handle's data (0, or -3008); with
  // entry given, an on-demand entry used is stored there.
  static int FindResource(RsResourceHandle* handle, RsTableEntry** entry = nullptr);
  static int UnlockResource(RsResourceHandle* handle);
  static int GetResource(RsResourceHandle* handle);
  static int ReleaseResource(RsResourceHandle* handle);

  // Typed accessors.
  static int             LoadTable(uint32_t id, UtTable* table);
  static int             LoadDict(uint32_t id, UtDict* dict);
  static int             LoadData(uint32_t id, UtData* data);
  static R0TextureHandle CreateTextureFromResource(uint32_t id);
  static R0PixelMap*     GetPixelMap(uint32_t id);
  static int             GetFontResource(uint32_t id, void** data);
  static void*           GetFont(uint32_t id);
  static int             ReleaseFont(uint32_t id);
  static int             GetMatrixList(uint32_t id, void** data);
  static int             ReleaseMatrixList(uint32_t id);
  static int             CreateSound(uint32_t id, SnSound** sound);
  static int             DeleteSound(SnSound* sound);
  static int             GetSoundSettings(uint32_t id, RsSoundSettings* settings);
  static int32_t         GetIDFromName(const char* name);

  // Texture and pixel-map operations, forwarded to the graphics services.
  static R0TextureHandle CreateTexture(const R0String* path, uint32_t flags);
  static R0TextureHandle CreateTexture(uint32_t location, const R0String* path, uint32_t flags);
  static R0TextureHandle CreateTexture(const R0String* name, uint32_t width, uint32_t height, uint32_t format,
                                       uint32_t flags);
  static int         ReleaseTexture(R0TextureHandle texture);
  static int         SaveTexture(R0TextureHandle texture, const R0String* path, uint32_t kind);
  static int         SaveTexture(R0TextureHandle texture, uint32_t location, const R0String* path, uint32_t kind);
  static R0PixelMap* LoadPixelMap(uint32_t location, const R0String* path, uint32_t kind);
  static R0PixelMap* CreatePixelMap(uint32_t width, uint32_t height, uint32_t bitsPerPixel);
  static int         DestroyPixelMap(R0PixelMap* map);
  static int         SavePixelMap(R0PixelMap* map, uint32_t location, const R0String* path, uint32_t kind,
                                  uint32_t compress);

  // Archives. The path forms without a location read from the resource location.
  static int LoadResourceFile(const UtString& path);
  static int LoadResourceFile(uint32_t location, const UtString& path);
  static int LoadGlobalResourceFile(const char* path);
  static int LoadExtensionResourceFile(const UtString& path);
  static int LoadExtensionResourceFile(uint32_t location, const UtString& path);

  // Interfaces built from "IfFm" resources.
  static UiInterface* CreateInterface(uint32_t id, uint32_t extraCapacity);
  static int          ProcessUiItemList(uint8_t** cursor, uint32_t count, UiInterface* ui);
  static int          CreateUiItem(uint8_t* record, UiItem** item);
  // Creates a world object from an object record; 0 and the object, or a
  // negative code and null.
  static int CreateObjectFromResource(uint32_t id, void* creationData, ObBase** object);
  // Looks each handle up; the entries of on-demand ones are added to the
  // null-terminated list. Stops at the first failure.
  static int LockResources(RsObjectHandle* handles, uint32_t count, RsTableEntry** list);
  static int SwapObjectData(uint32_t objectClass, void* data, const UtEndian* converter);
  // Creates the objects of an "InFm" block (the record filed for it) in a slot.
  static int ProcessInstanceData(RsBlockForm* block, RsLevelSlot* slot);
  // Creates the members of a group from its member list ("GrFm" entry).
  static int ProcessGroupInstanceData(void* memberList, ObBase* group);

  // The loading progress display.
  static int SetShowProgress(uint8_t show);
  static int SetProgressCallback(RsProgressCallback callback);
  static int SetProgressMessage(const R0String* message);  // empty or null: the default text
  static int SetProgressBackgroundColor(const float colour[4]);
  static int SetProgressTextColor(const float colour[4]);
  static int SetProgressBarColors(const float filled[4], const float empty[4]);
  static int UpdateProgressText(float fraction);
  static int DrawProgress(const R0String* text, float fraction);
  static const R0String* GetProgressText();
};
