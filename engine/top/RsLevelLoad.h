// What the engine's loaders share: the loading progress display, the
// preparation of a store, a level's file list, and the objects that instance
// blocks and interface items make.
#pragma once
#include "RsEngineManager.h"

// One step of the loading progress display: its text for the fraction,
// then the display drawn with it.
void RsProgressStep(float fraction);
// One progress frame up to the end of its scene: cleared, begun and drawn
// (by the callback or the built-in display); false, with nothing touched,
// while the display is off or no viewport is active. DrawProgress ends the
// scene and presents it.
bool RsProgressDrawFrame(const R0String* text, float fraction);
// The progress display back to its start state: shown, no callback or
// message, the default colours.
void RsProgressReset();

// The script block of a store becomes the global script.
int RsPrepareScriptData(RsResidentStore* store);
// The five steps over a store in order, stopping at the first failure; with
// scripts, each drawn on the loading display first (0.2, 0.3, 0.4, 0.45,
// 0.5), else the script step is left out.
int RsPrepareStore(RsResidentStore* store, bool withScripts);

struct RsLvFmEntry;
// Loads the files a level entry lists, in order, into a manager; a name
// that would leave the location is refused with -3001. With stopAtFailure
// the first failure ends the list; else the result is the last file's.
int RsLoadLevelFiles(RsManager* manager, RsLvFmEntry* level, uint32_t location, bool stopAtFailure);

// The progress an instance block reports while its objects are made: base
// plus span times the share of the block done; a span of 0 reports nothing.
void RsInstanceProgress(float base, float span);
// The world object an interface item shows, made from the instance header
// behind the item, numbered and bound in the caller's level slot; null when
// it cannot be made.
struct RsInstanceHeader;
ObBase* RsCreateItemObject(RsInstanceHeader* header);
// Releases each entry of a null-terminated entry list, then frees the list.
void RsReleaseEntryList(RsTableEntry** list);

// The native windows of both level slots' controls are closed, the controls
// kept: the program's shutdown runs it while the device window still
// stands, as a child window destroyed after the device has stopped takes the
// process down with it under Wine.
void RsLevelCloseNativeControls();
