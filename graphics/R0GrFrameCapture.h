// Frames saved as PNG files, read back from the device's lockable back
// buffer (never from the screen): at once, or as the frame being presented.
#pragma once

// The back buffer as it stands, as an 8-bit RGB PNG file: 0, or -1 when
// there is no device, the buffer cannot be read or the file not written.
int R0GrSaveBackBuffer(const char* path);

// From here until the capture ends, every present of the device saves the
// back buffer to the path first, so the file holds the frame's last
// presented picture. Ending it gives 0 when a present saved the file; with
// none, the back buffer is saved then, with that result.
void R0GrFrameCaptureBegin(const char* path);
int  R0GrFrameCaptureEnd();
