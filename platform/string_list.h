#pragma once
// A small list of wide strings, and a single wide string value, for C
// interfaces that hand text back to their caller (DrvGetDriverInfo).
#include "platform/export.h"
#include "platform/types.h"

typedef struct QyStringList QyStringList;
typedef struct QyString QyString;

QY_EXPORT QyStringList* qyStringListCreate(void);
QY_EXPORT void qyStringListDestroy(QyStringList* list);
// Appends a copy of text; 0 on success.
QY_EXPORT int qyStringListAppend(QyStringList* list, const WCHAR* text);
QY_EXPORT int qyStringListCount(const QyStringList* list);
// The string at index, valid until the list changes; null when out of range.
QY_EXPORT const WCHAR* qyStringListAt(const QyStringList* list, int index);

QY_EXPORT QyString* qyStringCreate(void);
QY_EXPORT void qyStringDestroy(QyString* string);
QY_EXPORT int qyStringSet(QyString* string, const WCHAR* text);
// Never null: an unset string reads as "".
QY_EXPORT const WCHAR* qyStringGet(const QyString* string);
