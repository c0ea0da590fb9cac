#pragma once
// Marks a function that a Quillory library exports: plain C linkage,
// undecorated name, default visibility (everything else stays hidden).
#ifdef __cplusplus
#define QY_EXTERN_C extern "C"
#else
#define QY_EXTERN_C
#endif
#define QY_EXPORT QY_EXTERN_C __attribute__((visibility("default")))
