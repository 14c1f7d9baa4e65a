// Start-up of ActiveX control hosting: the host window class "AtlAxWin80".
#pragma once

int R0SystemActiveXInit();
