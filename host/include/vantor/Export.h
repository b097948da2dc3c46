// Export.h - Export and import markers for the engine library's public classes and data.
#pragma once

#if defined(_WIN32)
#if defined(VANTOR_BUILDING_ENGINE)
#define VANTOR_API __declspec(dllexport)
#else
#define VANTOR_API __declspec(dllimport)
#endif
#else
#define VANTOR_API __attribute__((visibility("default")))
#endif
