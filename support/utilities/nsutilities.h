#pragma once

#include "utilities_global.h"

// The shared utility functions of every deliverable.
namespace NS_Utilities {

// True on the thread that runs the Qt application (the GUI thread).
ORBIX_UTILITIES_EXPORT bool mainThreadRunning();

// Code units before the first zero unit; 0 for null.
ORBIX_UTILITIES_EXPORT int wideStrLen(const unsigned short *text);

} // namespace NS_Utilities
