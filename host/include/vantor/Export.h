// Export.h - Export and import markers for the engine library's public classes and data, and for
// the entry points of channel modules.
#pragma once

#if defined(_WIN32)
#if defined(VANTOR_BUILDING_ENGINE)
#define VANTOR_API __declspec(dllexport)
#else
#define VANTOR_API __declspec(dllimport)
#endif
#define VANTOR_MODULE_EXPORT __declspec(dllexport)
#else
#define VANTOR_API __attribute__((visibility("default")))
#define VANTOR_MODULE_EXPORT __attribute__((visibility("default")))
#endif
