// ModuleExport.h - Marks the few names the InterfaceUnique module exports; everything else is
// hidden.
//
// ORU_BUILDING_MODULE is set for whatever holds the module's classes (the module file, and test
// programs that link them directly); everything else imports them.
#pragma once

#if defined(_WIN32)
#if defined(ORU_BUILDING_MODULE)
#define ORU_EXPORT __declspec(dllexport)
#else
#define ORU_EXPORT __declspec(dllimport)
#endif
#else
#define ORU_EXPORT __attribute__((visibility("default")))
#endif
