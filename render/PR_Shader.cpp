// Vertex and pixel shaders of the 3D library.
#include "PR_Shader.h"

// Stand in until the library loads shaders: there is none to free.
void PR_FreeAllVertexShaders() {}
void PR_FreeAllPixelShaders() {}
