// What a shared build of the library exports: the API, and nothing else.
#pragma once

#if defined(_WIN32)
#define SKARVEL_API
#else
#define SKARVEL_API __attribute__((visibility("default")))
#endif
