#pragma once
/* What the Windows embedding library offers beyond <norvo/embedding.h>.
 *
 * On Windows a top-level window message reaches
 * NorvoViewControllerHandleTopLevelWindowMessage as `window` = the HWND and
 * `message` = a pointer to a MSG holding the message and its two parameters;
 * the native window of a view is an HWND. */

#include <windows.h>

#include <norvo/embedding.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The DPI of a monitor; 96 is 100 %. */
NORVO_EMBEDDING_EXPORT UINT NorvoDesktopGetDpiForMonitor(HMONITOR monitor);

/* Points the engine's own output at the standard streams again, after the
 * host gave the process a new console. */
NORVO_EMBEDDING_EXPORT void NorvoDesktopResyncOutputStreams(void);

#ifdef __cplusplus
}
#endif
