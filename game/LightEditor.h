// The developer's light and fog editors: steps of the flow object that
// tune the themed lights, the ambient colour and the main camera's fog,
// save and load themes, and draw their overlays over the main camera.
#pragma once
#include <cstdint>

class ObBase;
class ObCamera;

struct LightEditorState {
  int32_t selected = 0;  // 0 to 6, the theme record
  bool lightOverlay = false, fogOverlay = false;
  bool saving = false, loading = false;
  char name[4] = {};  // at most three digits
  bool ambient = false;
  float ambientColour[4] = {};
  ObCamera* fogCamera = nullptr;
  bool fogOn = false;
  float fogColour[3] = {};
  float fogNear = 150.0f, fogFar = 1200.0f;
};
extern LightEditorState g_LightEditor;
void LightEditorReset();

void LightEditorStart();
void FogEditorStart();
void LightEditorSelect(int32_t index);
int  LightEditorStep(ObBase* flow, uint32_t argument);
int  FogEditorStep(ObBase* flow, uint32_t argument);
int  LightEditorTrackStep(ObBase* light, uint32_t argument);
// Whether the light editor's overlay is shown.
bool LightEditorActive();
void LightEditorOverlay(ObCamera* camera);
void FogEditorOverlay(ObCamera* camera);
