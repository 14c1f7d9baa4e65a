// The movie screen: the overlay that takes a click, the loading picture
// while the media window opens, and the movie the flow named, found at the
// resource location or under "Movies/", or counted as watched.
#include "FrontEnd.h"

#include "EvEventManager.h"
#include "GameFlow.h"
#include "GameGlobals.h"
#include "GrGraphicsManager.h"
#include "LoadProgress.h"
#include "ObCamera.h"
#include "R0Cp1252.h"
#include "R0GrFrame.h"
#include "R0GrViewport.h"
#include "R0Loc.h"
#include "R0MovieSlot.h"
#include "R0SystemError.h"
#include "RsResourceManager.h"
#include "UiInterface.h"

#include <cstdio>
#include <cstring>

namespace {

// The missing-movie warning is formatted in 256 bytes.
constexpr size_t MOVIE_NAME_MAX = 238;

// Non-null from ShowOverlay until the click that removes the overlay, or null if it could not be
// created; MovieOverlayCallBack tests it before use.
UiInterface* s_overlay = nullptr;

void ShowOverlay() {
  s_overlay = RsResourceManager::CreateInterface(MOVIE_OVERLAY_INTERFACE, 0);
  if (!s_overlay) return;
  GrGraphicsManagerAddInterface(0, s_overlay);
  s_overlay->SetVisibility(true);
  s_overlay->SetEventCallback(MovieOverlayCallBack);
}

void DrawLoadingPicture() {
  R0GrViewport* viewport = R0GrGetViewport();
  if (!viewport || !LoadProgressGetPicture()) return;
  const float black[4] = {0, 0, 0, 1};
  R0GrClear(3, black);
  R0GrBeginRender();
  DrawLoadProgress(viewport, FRONT_END_LEVEL, 0.0f);
  R0GrEndScene();
  // The picture is presented from here because the media window opens later in the same call, with
  // no ordinary frame in between.
  R0GrPresent();
}

bool Exists(uint32_t location, const char* path) {
  R0String name, full = {R0_STRING_GROWABLE, R0_STRING_ANSI, 0, 0, 0, nullptr};
  const bool found = R0LocGetFullPath(location, R0StringViewCString(&name, path), true, &full);
  R0StringClear(&full);
  return found;
}

// The location and path the movie is found at; false when it is nowhere.
bool FindMovie(const char* name, uint32_t* location, char (&path)[256]) {
  // The name is checked before it becomes part of a path. The limit also makes the copies fit:
  // "Movies/" and 238 characters need 246 bytes with the terminator.
  if (!MovieNameUsable(name)) return false;
  snprintf(path, sizeof path, "%s", name);
  if (Exists(R0_LOC_RESOURCE_ID, path)) {
    *location = R0_LOC_RESOURCE_ID;
    return true;
  }
  snprintf(path, sizeof path, "Movies/%s", name);
  *location = R0_LOC_APPLICATION_ID;
  return Exists(R0_LOC_APPLICATION_ID, path);
}

void OpenMovieWindow(const char* name) {
  uint32_t location = 0;
  char path[256];
  if (!FindMovie(name, &location, path)) {
    char warning[256];
    // The 17 characters before the name, 238 of the name and the terminator fill the 256 bytes
    // exactly. A longer, refused name also gets here and is cut by snprintf.
    snprintf(warning, sizeof warning, "Can't Find Movie %s", name);
    R0String text;
    R0SystemMessageBox(1, R0StringViewCString(&text, warning));
    // A movie that can't be found counts as watched: FlowStep sees the flag and moves on, so the
    // sequence does not get stuck.
    MovieDone = true;
    return;
  }
  R0String file;
  R0MovieSlot* slot = R0MovieOpen(0, 0, 0, 0, 800, 600, location, R0StringViewCString(&file, path));
  MovieWindow = slot;
  if (!slot) return;
  // The camera is switched off only once a window exists; a failed open has returned already and
  // leaves it active.
  if (g_GameGlobals.MainCamera) EvEventManager::DeactivateObject(g_GameGlobals.MainCamera);
  R0MovieSetVolume(slot, 255);
  R0MovieSetCallback(slot, MovieEventCallback, uint32_t(uintptr_t(slot)));
}

}  // namespace

bool MovieNameUsable(const char* name) {
  // Counting stops at 239, which is enough to tell that a name is too long.
  const size_t length = strnlen(name, MOVIE_NAME_MAX + 1);
  if (length == 0 || length > MOVIE_NAME_MAX) return false;
  // Separators and the colon would lead out of the movie folder, as would "..". The last test is a
  // plain search, so a name such as "end..wmv" is refused too.
  return !strpbrk(name, "\\/:") && !strstr(name, "..");
}

void FrontEndPlayMovie() {
  FrontEndScreen = FRONT_END_MOVIE;
  ShowOverlay();
  DrawLoadingPicture();
  char name[256];
  R0StringExport1252(name, sizeof name, MovieName.GetRecord());
  // A window that is already open is kept, and just its file is changed below.
  if (!MovieWindow) {
    OpenMovieWindow(name);
    if (MovieDone) return;
  }
  if (!MovieWindow || !MovieNameUsable(name)) return;
  R0String file;
  R0MovieSetFile(MovieWindow, R0_LOC_APPLICATION_ID, R0StringViewCString(&file, name));
}

int MovieOverlayCallBack(UiEvent* event) {
  // The release alone counts, not the press or a move of the cursor. It takes away the overlay and
  // leaves MovieWindow playing.
  if (event->source != UI_SOURCE_CURSOR || event->code != UI_EVENT_CURSOR || !(event->value & 2)) return 0;
  if (!s_overlay) return 0;
  s_overlay->SetVisibility(false);
  GrGraphicsManagerRemoveInterface(s_overlay);
  s_overlay = nullptr;
  return 0;
}
