// Texture formats the device accepts.
#include "PR_D3DTexture.h"

// Stands in until the library converts textures: nothing reads the table.
void PR_EnumerateTextureFormats() {}
