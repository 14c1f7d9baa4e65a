// The model buffers and the shadow map as the device reset needs them.
#include "GrDeviceResetStandIn.h"

// Stands in until the draw objects exist: no model holds hardware buffers.
void R0D3DReleaseModelBuffers() {}

// Stands in until the draw objects exist: no model holds hardware buffers.
void R0D3DRecreateModelBuffers() {}

// Stands in until the shadow map exists: there is no shadow texture.
int R0ShadowMapClear() { return 0; }
