// GUIDs that installers need, made from names so that the same inputs give the same GUIDs:
// SHA-1 name-based UUIDs (version 5), written as Windows Installer writes them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace koru::pack {

using Guid = std::array<uint8_t, 16>;

/// The SHA-1 digest of `data`.
std::array<uint8_t, 20> sha1(std::string_view data);

/// SHA-1 fed in pieces: the same digest as `sha1` of the pieces joined.
class Sha1 {
 public:
  Sha1();
  void add(const void* data, size_t size);
  std::array<uint8_t, 20> finish();

 private:
  void block(const uint8_t* data);
  std::array<uint32_t, 5> state_;
  std::array<uint8_t, 64> pending_{};
  size_t pendingSize_ = 0;
  uint64_t totalSize_ = 0;
};

/// The version 5 UUID of `name` in the namespace `space`.
Guid nameGuid(const Guid& space, std::string_view name);

/// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case.
std::string guidText(const Guid& guid);

/// Reads a GUID with or without braces, in either case. False for anything else.
bool parseGuid(std::string_view text, Guid& out);

}  // namespace koru::pack
