#pragma once
// The registry file's content in memory: keys named by backslash-separated
// paths ("HKEY_CLASSES_ROOT\CLSID\{...}"), matched without regard to case,
// each holding named text values ("" names the key's default value).
//
// The file is text, one section per key:
//
//   [HKEY_CLASSES_ROOT\PressmarkAuto.PressmarkX]
//   @="PressmarkX Class"
//   "ThreadingModel"="Free"
//
// Values and names are in double quotes with the escapes \\ \" \n \r \t and
// \xHH; blank lines and lines starting with ";" or "#" are ignored.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillory::com {

struct RegistryValue {
  std::string name; // "" for the default value
  std::string data;
};

struct RegistryKey {
  std::string path;
  std::vector<RegistryValue> values;
};

// A path of one or more names separated by single backslashes; no name is
// empty or longer than 255 bytes, and none holds a control character.
bool IsValidKeyPath(std::string_view path);

class RegistryDocument {
public:
  struct ParseError {
    int line = 0;
    std::string reason;
  };

  // The document, or nothing with the first error in *error.
  static std::optional<RegistryDocument> Parse(std::string_view text, ParseError* error);
  std::string Serialize() const;

  // True for a key that was created and for every key above one.
  bool HasKey(std::string_view path) const;
  const std::string* Value(std::string_view path, std::string_view name) const;
  // Both create the key when it is missing; false for an invalid path.
  bool CreateKey(std::string_view path);
  bool SetValue(std::string_view path, std::string_view name, std::string_view data);
  // Removes the key and every key below it.
  void DeleteTree(std::string_view path);

  const std::vector<RegistryKey>& keys() const { return keys_; }

private:
  RegistryKey* Find(std::string_view path);
  const RegistryKey* Find(std::string_view path) const;
  std::vector<RegistryKey> keys_;
};

} // namespace quillory::com
