// An INI file read once and answered from memory by the rules of the system's profile functions
// (GetPrivateProfileStringW), so that a settings reader opens its file once instead of once per
// lookup, and still sees the file as it is when the reader starts.
#pragma once

#include <cstdint>
#include <vector>

#include "support/text.h"

namespace koru {

/// The text of an INI file's bytes as the profile functions decode it: UTF-16 after a byte-order
/// mark (FF FE, or FE FF for big-endian), otherwise the system's ANSI code page. A UTF-8
/// byte-order mark has no meaning here: its bytes are read in the ANSI code page like the rest.
Text decodeProfileBytes(const std::vector<uint8_t>& bytes);

class ProfileFile {
 public:
  /// A file with no sections, as a missing file is: every lookup answers the empty default.
  ProfileFile() = default;
  /// Parses the decoded text of a file.
  explicit ProfileFile(TextView text);

  /// Reads and parses the file at `path` (a path with a folder); a file that cannot be read is
  /// an empty one, as it is for the profile functions.
  static ProfileFile read(TextView path);

  /// What GetPrivateProfileStringW(section, key, "", buffer, size, path) writes into its buffer
  /// of `size` units (at least 1); the text's length is the count it returns. Names match
  /// after their blanks at both ends are trimmed, without regard to the case of ASCII letters;
  /// the first section of the name answers, and in it the first key of the name, even one
  /// without a value.
  Text readString(TextView section, TextView key, uint32_t size) const;

 private:
  struct Entry {
    Text name;
    Text value;
    bool hasValue = false;  // a line without "=" names a key that has no value
  };
  struct Section {
    Text name;
    std::vector<Entry> entries;
  };
  // The first section is the unnamed one that holds the lines before any section header.
  std::vector<Section> sections_;
};

}  // namespace koru
