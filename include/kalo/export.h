#pragma once
// What the shared library exports: the classes and functions of these headers, marked KALO_API.
// Everything else in it is hidden, so the engine's inside can change without breaking a program built
// against an earlier release.

#if defined(__GNUC__) || defined(__clang__)
#define KALO_API __attribute__((visibility("default")))
#else
#define KALO_API
#endif
