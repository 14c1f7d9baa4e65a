// Texture formats the device accepts.
#pragma once

void PR_EnumerateTextureFormats();
