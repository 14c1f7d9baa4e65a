// The model buffers as the device reset needs them.
#include "GrDeviceResetStandIn.h"

// Stands in until the draw objects exist: no model holds hardware buffers.
void R0D3DReleaseModelBuffers() {}

// Stands in until the draw objects exist: no model holds hardware buffers.
void R0D3DRecreateModelBuffers() {}
