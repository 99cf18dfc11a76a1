// The resources of a PE image as a flat table, read from and written to the three-level
// resource directory (type, name, language) of a resource section.
#pragma once

#include <string>

#include "bytes.h"

namespace koru::pack {

inline constexpr uint16_t kIconType = 3;         // RT_ICON
inline constexpr uint16_t kDialogType = 5;       // RT_DIALOG
inline constexpr uint16_t kRcDataType = 10;      // RT_RCDATA
inline constexpr uint16_t kIconGroupType = 14;   // RT_GROUP_ICON
inline constexpr uint16_t kVersionType = 16;     // RT_VERSION
inline constexpr uint16_t kManifestType = 24;    // RT_MANIFEST
inline constexpr uint16_t kEnglishUnitedStates = 0x0409;

/// A type or a name in the resource directory: an integer id, or a text when `text` is set.
struct ResourceId {
  uint16_t number = 0;
  std::u16string text;
  bool isText = false;

  static ResourceId id(uint16_t value) { return ResourceId{value, {}, false}; }
  static ResourceId name(std::u16string value) { return ResourceId{0, std::move(value), true}; }
  bool operator==(const ResourceId& other) const {
    return isText == other.isText && (isText ? text == other.text : number == other.number);
  }
  bool operator!=(const ResourceId& other) const { return !(*this == other); }
};

/// The order of a directory level: named entries first, by name ignoring ASCII case, then
/// integer ids in ascending order.
bool resourceIdLess(const ResourceId& a, const ResourceId& b);

struct Resource {
  ResourceId type;
  ResourceId name;
  uint16_t language = 0;
  uint32_t codePage = 0;
  Bytes data;
};

/// Every resource of an image, in no particular order; each (type, name, language) once.
class ResourceTable {
 public:
  const std::vector<Resource>& entries() const { return entries_; }
  /// The first resource of that type and name, in any language; null when there is none.
  const Resource* find(uint16_t type, uint16_t name) const;
  /// Removes every resource of that type (of every name and language).
  void removeType(uint16_t type);
  /// Removes every resource of that type and name (of every language).
  void remove(uint16_t type, uint16_t name);
  /// Adds a resource, replacing one with the same type, name and language.
  void put(Resource resource);

  /// Reads the resource directory of a resource section whose first byte lies at `sectionRva`;
  /// every data entry must lie inside the section. On failure, says why in `error`.
  bool read(const Bytes& section, uint32_t sectionRva, std::string& error);
  /// The resource section for these entries when it is placed at `sectionRva`: the directory
  /// tables, the data entries, the name strings, then the data, each blob 8-byte aligned.
  Bytes write(uint32_t sectionRva) const;

 private:
  std::vector<Resource> entries_;
};

}  // namespace koru::pack
