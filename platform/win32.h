// <windows.h> as the Windows layer includes it: lean, so that it brings no
// Winsock 1 header, and without the min and max macros that would clash with
// the standard library's.

#ifndef ZORWOL_PLATFORM_WIN32_H_
#define ZORWOL_PLATFORM_WIN32_H_

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#endif  // ZORWOL_PLATFORM_WIN32_H_
