/*
 * Gives C callers heap-allocated handles around UTF-16 text, one for a list and one for a single
 * value. Text is copied in on append or set and read back as pointers into the handle's own
 * storage, so each handle must outlive the pointers taken from it.
 */
#include "platform/string_list.h"

#include "platform/text.h"

#include <memory>
#include <string>
#include <vector>

struct QyStringList {
  std::vector<std::u16string> items;
};

struct QyString {
  std::u16string value;
};

QyStringList* qyStringListCreate(void) { return std::make_unique<QyStringList>().release(); }
void qyStringListDestroy(QyStringList* list) { std::unique_ptr<QyStringList> owner(list); }

int qyStringListAppend(QyStringList* list, const WCHAR* text) {
  if (!list) return -1;
  // WideView turns null into an empty view, so appending null adds an empty item and still raises
  // the count.
  list->items.emplace_back(quillory::WideView(text));
  return 0;
}

int qyStringListCount(const QyStringList* list) { return list ? static_cast<int>(list->items.size()) : 0; }

const WCHAR* qyStringListAt(const QyStringList* list, int index) {
  if (!list || index < 0 || static_cast<size_t>(index) >= list->items.size()) return nullptr;
  return list->items[static_cast<size_t>(index)].c_str();
}

QyString* qyStringCreate(void) { return std::make_unique<QyString>().release(); }
void qyStringDestroy(QyString* string) { std::unique_ptr<QyString> owner(string); }

int qyStringSet(QyString* string, const WCHAR* text) {
  if (!string) return -1;
  string->value = quillory::WideView(text);
  return 0;
}

const WCHAR* qyStringGet(const QyString* string) { return string ? string->value.c_str() : u""; }
