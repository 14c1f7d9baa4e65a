// The engine's layer over the 3D library's Direct3D 9 device.
#pragma once
#include <d3d9.h>

// Resets the device with the library's presentation parameters after it
// was lost, fetches the new back buffer and puts the default state back.
// D3DERR_DEVICELOST when the reset fails.
HRESULT R0D3DResetDevice();
