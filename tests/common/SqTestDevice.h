// A windowed 640 x 480 graphics device with the graphics manager started,
// for tests that look at what is drawn; everything is put back at the end.
#pragma once
#include "GrGraphicsManager.h"
#include "R0GrFrame.h"
#include "R0GrSystem.h"
#include "PR_Hardware.h"
#include "R0GrSystem.h"
#include "R0System.h"
#include "R0SystemConfig.h"
#include "SqTestWindow.h"

#include <windows.h>

class SqTestDevice {
public:
  SqTestDevice() : m_window(640, 480) {
    R0SystemConfigReset();
    g_R0SystemConfig.flags &= ~uint32_t(R0_CONFIG_RES_SWITCH | R0_CONFIG_FULL_SCREEN);
    m_desktop.dmSize = sizeof m_desktop;
    EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &m_desktop);
    g_R0SystemState.desktopSettings = &m_desktop;
    PR_SetWindow(m_window.handle(), m_window.instance());
    PR_GetSettings()->windowed = 1;
    m_ready = R0GrSystemInitializeDevice(0, nullptr, nullptr, 640, 480, 0) == 0;
    GrGraphicsManagerInit(nullptr);
  }
  ~SqTestDevice() {
    GrGraphicsManagerShutDown();
    R0GrSystemShutDown();
    R0GrSystemResetDisplayState();
    PR_SetWindow(nullptr, nullptr);
    g_R0SystemState.desktopSettings = nullptr;
    R0SystemConfigReset();
  }
  SqTestDevice(const SqTestDevice&) = delete;
  SqTestDevice& operator=(const SqTestDevice&) = delete;

  bool Ready() const { return m_ready; }

private:
  DEVMODEA m_desktop = {};
  SqTestWindow m_window;
  bool m_ready = false;
};
