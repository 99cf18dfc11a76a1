// A 64-bit or 32-bit PE image whose resource section can be rebuilt: the resources are read
// into a table, changed there, and written back as a new resource section in place of the old
// one. Only the base relocation section may follow the resource section; it is moved behind the
// new one (its content names no address of its own, so it can move freely).
#pragma once

#include <string>

#include "bytes.h"
#include "pe/resources.h"

namespace koru::pack {

inline constexpr uint16_t kSubsystemGui = 2;
inline constexpr uint16_t kSubsystemConsole = 3;

class PeImage {
 public:
  /// Reads the headers and the resource table of an image. On failure, says why in `error`.
  bool read(Bytes image, std::string& error);

  uint16_t subsystem() const { return subsystem_; }
  ResourceTable& resources() { return resources_; }
  const ResourceTable& resources() const { return resources_; }

  /// The image with its resource section rebuilt from `resources()`, the moved sections, the
  /// resource and relocation directories, the image size, the size of initialized data and the
  /// checksum brought up to date. The checksum covers the image followed by `trailer`, which is
  /// appended unchanged.
  Bytes write(const Bytes& trailer) const;

 private:
  struct Section {
    size_t headerAt = 0;  // file offset of its 40-byte header
    uint32_t virtualSize = 0, virtualAddress = 0, rawSize = 0, rawPointer = 0;
  };

  bool readHeaders(size_t& sectionsAt, uint16_t& sectionCount, std::string& error);
  bool readSectionTable(size_t sectionsAt, uint16_t sectionCount, std::string& error);
  bool findResourceSection(std::string& error);
  bool readResources(std::string& error);

  Bytes image_;
  ResourceTable resources_;
  std::vector<Section> sections_;
  size_t optionalHeaderAt_ = 0;
  size_t dataDirectoriesAt_ = 0;
  uint16_t subsystem_ = 0;
  uint32_t fileAlignment_ = 0, sectionAlignment_ = 0;
  size_t resourceSection_ = 0;  // index into sections_
};

/// The PE checksum of a file whose checksum field lies at `checksumAt`: the 16-bit one's-
/// complement style sum of the file with that field taken as zero, plus the file's length.
uint32_t peChecksum(const Bytes& file, size_t checksumAt);

}  // namespace koru::pack
