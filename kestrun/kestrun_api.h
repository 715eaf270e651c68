#pragma once
/* The eleven entry points of the device-access module libKestrun.so (C linkage, exactly these names).
   The program resolves them by name at run time; it never links the module. */
#include "platform/window_handle.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*Kestrun_Set_VIDPID)(int vendorId, int productId);
/* From now on the module posts msgArrival (wparam 1 arrival, 0 removal) and msgEvent
   (wparam event class, lparam value) to wnd, from its own thread. wnd must outlive the monitor. */
typedef void (*Kestrun_Open_DevMonitor)(const PlWindowHandle* wnd, unsigned int msgEvent, unsigned int msgArrival);
typedef int (*Kestrun_Open_FeatureDevice)(void);
typedef int (*Kestrun_Open_ReportDevice)(void);      /* nonzero: the device is open */
typedef void (*Kestrun_Close_FeatureDevice)(void);
typedef void (*Kestrun_Close_ReportDevice)(void);
typedef int (*Kestrun_SetFeature)(unsigned char* buffer, int length);   /* 8 bytes; nonzero: sent */
typedef int (*Kestrun_GetFeature)(unsigned char* buffer, int length);   /* 8 bytes in and out */
typedef int (*Kestrun_WriteUSB)(unsigned char* buffer, int length);     /* 32 bytes; nonzero: sent */
typedef void (*Kestrun_Close_DevMonitor)(void);
typedef int (*Kestrun_ReadUSB)(unsigned char* buffer, int length);

#ifdef __cplusplus
}
#endif
