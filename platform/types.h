#pragma once
// Basic types shared by every library boundary.
#include <stdint.h>

#ifdef __cplusplus
typedef char16_t WCHAR;
#else
#include <uchar.h>
typedef char16_t WCHAR;
#endif

#ifdef __cplusplus
static_assert(sizeof(WCHAR) == 2, "wide text is UTF-16");
#endif
