// Material application as the debug drawing and screen quads need it. This
// stands in until material application exists.
#pragma once
#include "R0Material.h"

// 0; sets the device state of blend types 2 (lines) and 0x10004 (screen quads).
int R0MaterialApply(const R0Material* material);
