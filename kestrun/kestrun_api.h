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
typedef void (*Kestrun_Open_DevMonitor)(const PlWindowHandle* wnd, unsigned int msgEvent,
                                        unsigned int msgArrival);
typedef int (*Kestrun_Open_FeatureDevice)(void);
typedef int (*Kestrun_Open_ReportDevice)(void); /* nonzero: the device is open */
typedef void (*Kestrun_Close_FeatureDevice)(void);
typedef void (*Kestrun_Close_ReportDevice)(void);
typedef int (*Kestrun_SetFeature)(unsigned char* buffer, int length); /* 8 bytes; nonzero: sent */
typedef int (*Kestrun_GetFeature)(unsigned char* buffer, int length); /* 8 bytes in and out */
typedef int (*Kestrun_WriteUSB)(unsigned char* buffer, int length);   /* 32 bytes; nonzero: sent */
typedef void (*Kestrun_Close_DevMonitor)(void);
typedef int (*Kestrun_ReadUSB)(unsigned char* buffer, int length);

/* Optional extra exports: why the last open found no usable mouse. The program resolves them
   when present and treats their absence as "no detail". */
#define KESTRUN_STATUS_OK 0
#define KESTRUN_STATUS_ABSENT 1
#define KESTRUN_STATUS_NO_PERMISSION 2
typedef int (*Kestrun_GetStatus_Fn)(void);
/* Writes a NUL-terminated text (the device node or socket concerned) into buffer, at most size
   bytes including the terminator; returns the full length of the text. */
typedef int (*Kestrun_GetStatusDetail_Fn)(char* buffer, int size);

#ifdef __cplusplus
}
#endif
