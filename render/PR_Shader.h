// Vertex and pixel shaders of the 3D library.
#pragma once

void PR_FreeAllVertexShaders();
void PR_FreeAllPixelShaders();
