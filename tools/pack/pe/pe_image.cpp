/*
 * Rebuilds the resource section of a PE32 or PE32+ image. `read` takes ownership of the bytes and
 * runs four checks in order (headers, section table, resource section placement, resource tree),
 * stopping at the first failure. Those checks leave the offsets and sections that `write` depends
 * on. `write` copies the file up to the resource section, appends the newly written resources,
 * moves any relocation section behind them, and patches the headers in the copy. It then appends
 * the trailer and computes the checksum over the whole result.
 */
#include "pe/pe_image.h"

#include <algorithm>

namespace koru::pack {

namespace {

constexpr uint16_t kPe32Magic = 0x10b;
constexpr uint16_t kPe32PlusMagic = 0x20b;
constexpr size_t kSectionHeaderSize = 40;
constexpr uint32_t kMaxFileAlignment = 0x10000;
// Indices into the data directory array; each entry is 8 bytes, an RVA followed by a size.
constexpr size_t kResourceDirectory = 2;
constexpr size_t kSecurityDirectory = 4;
constexpr size_t kRelocationDirectory = 5;
// Offsets inside the optional header, the same for PE32 and PE32+.
constexpr size_t kSizeOfInitializedData = 8;
constexpr size_t kSectionAlignment = 32;
constexpr size_t kFileAlignment = 36;
constexpr size_t kSizeOfImage = 56;
constexpr size_t kCheckSum = 64;
constexpr size_t kSubsystem = 68;

}  // namespace

bool PeImage::read(Bytes image, std::string& error) {
  image_ = std::move(image);
  size_t sectionsAt = 0;
  uint16_t sectionCount = 0;
  return readHeaders(sectionsAt, sectionCount, error) && readSectionTable(sectionsAt, sectionCount, error) &&
         findResourceSection(error) && readResources(error);
}

bool PeImage::readHeaders(size_t& sectionsAt, uint16_t& sectionCount, std::string& error) {
  // 64 bytes covers the DOS header; its last field, at 60, holds the offset of the PE signature.
  if (!fits(image_.size(), 0, 64) || image_[0] != 'M' || image_[1] != 'Z') {
    return refuse(error, "not a PE image (no MZ header)");
  }
  uint32_t peAt = read32(image_, 60);
  // The signature "PE\0\0" read as a little-endian word, followed by the 20-byte file header,
  // makes the 24 bytes checked.
  if (!fits(image_.size(), peAt, 24) || read32(image_, peAt) != 0x00004550) {
    return refuse(error, "not a PE image (no PE header)");
  }
  sectionCount = read16(image_, peAt + 6);
  uint16_t optionalSize = read16(image_, peAt + 20);
  optionalHeaderAt_ = peAt + 24;
  // 72 bytes reaches the Subsystem field at offset 68, the last header field read at a fixed
  // offset.
  if (!fits(image_.size(), optionalHeaderAt_, optionalSize) || optionalSize < 72) {
    return refuse(error, "truncated PE headers");
  }
  uint16_t magic = read16(image_, optionalHeaderAt_);
  // The data directories start at 112 in PE32+ and 96 in PE32; 0 marks an unknown magic.
  size_t directoriesOffset = magic == kPe32PlusMagic ? 112 : magic == kPe32Magic ? 96 : 0;
  if (directoriesOffset == 0) return refuse(error, "unknown PE optional header");
  // The directory count is the 4-byte field just before the directories.
  uint32_t directoryCount = read32(image_, optionalHeaderAt_ + directoriesOffset - 4);
  // Index 5 must exist, so at least 6 directories are needed, and all of them must lie inside the
  // optional header.
  if (directoryCount <= kRelocationDirectory || directoriesOffset + directoryCount * 8 > optionalSize) {
    return refuse(error, "PE image without resource and relocation directories");
  }
  dataDirectoriesAt_ = optionalHeaderAt_ + directoriesOffset;
  subsystem_ = read16(image_, optionalHeaderAt_ + kSubsystem);
  sectionAlignment_ = read32(image_, optionalHeaderAt_ + kSectionAlignment);
  fileAlignment_ = read32(image_, optionalHeaderAt_ + kFileAlignment);
  if (fileAlignment_ == 0 || sectionAlignment_ == 0) return refuse(error, "PE image without alignment");
  // The new resource section is padded to the file alignment: a real one is a power of two of
  // 64 KiB at most, and a damaged value would ask for gigabytes of padding.
  if ((fileAlignment_ & (fileAlignment_ - 1)) != 0 || fileAlignment_ > kMaxFileAlignment ||
      (sectionAlignment_ & (sectionAlignment_ - 1)) != 0) {
    return refuse(error, "PE image with an alignment that is no power of two (or a file alignment above 64 KiB)");
  }
  sectionsAt = optionalHeaderAt_ + optionalSize;
  return true;
}

bool PeImage::readSectionTable(size_t sectionsAt, uint16_t sectionCount, std::string& error) {
  size_t headersEnd = sectionsAt + sectionCount * kSectionHeaderSize;
  if (!fits(image_.size(), sectionsAt, sectionCount * kSectionHeaderSize)) {
    return refuse(error, "truncated section table");
  }
  sections_.clear();
  uint64_t fileEnd = 0;
  for (size_t index = 0; index < sectionCount; ++index) {
    Section section;
    section.headerAt = sectionsAt + index * kSectionHeaderSize;
    section.virtualSize = read32(image_, section.headerAt + 8);
    section.virtualAddress = read32(image_, section.headerAt + 12);
    section.rawSize = read32(image_, section.headerAt + 16);
    section.rawPointer = read32(image_, section.headerAt + 20);
    // Sections without raw data take no file space, so they skip the placement checks and do not
    // count toward the end of the file.
    if (section.rawSize != 0 && !fits(image_.size(), section.rawPointer, section.rawSize)) {
      return refuse(error, "a section lies outside the file");
    }
    // The headers are kept and updated in place, before the sections that are rewritten.
    if (section.rawSize != 0 && section.rawPointer < headersEnd) return refuse(error, "a section overlaps the headers");
    if (section.rawSize != 0) fileEnd = std::max<uint64_t>(fileEnd, uint64_t{section.rawPointer} + section.rawSize);
    sections_.push_back(section);
  }
  // The last section's raw data must end the file exactly; any appended data is refused, since
  // write would drop it.
  if (fileEnd != image_.size()) return refuse(error, "the image carries data after its last section");
  // A nonzero size in the security directory marks a signed image, which is refused.
  if (read32(image_, dataDirectoriesAt_ + kSecurityDirectory * 8 + 4) != 0) return refuse(error, "the image is signed");
  return true;
}

bool PeImage::findResourceSection(std::string& error) {
  uint32_t resourceRva = read32(image_, dataDirectoriesAt_ + kResourceDirectory * 8);
  uint32_t relocationRva = read32(image_, dataDirectoriesAt_ + kRelocationDirectory * 8);
  // sections_.size() serves as "not found"; if several sections share the resource RVA, the last
  // one wins.
  resourceSection_ = sections_.size();
  for (size_t index = 0; index < sections_.size(); ++index) {
    if (sections_[index].virtualAddress == resourceRva) resourceSection_ = index;
  }
  if (resourceRva == 0 || resourceSection_ == sections_.size()) return refuse(error, "the image has no resource section");
  const Section& resourceSection = sections_[resourceSection_];
  if (resourceSection.rawSize == 0) return refuse(error, "the image's resource section is empty");
  // The sections after the resource section, in order, are rewritten behind it: only the base
  // relocations may be among them, and none listed before it may lie behind it in the file.
  const std::string onlyRelocations = "a section other than the relocations follows the resource section";
  for (size_t index = 0; index < resourceSection_; ++index) {
    const Section& section = sections_[index];
    // Every section listed before the resources must end, in the file, at or before the resource
    // data. Otherwise the prefix copied by write would not hold it whole.
    if (section.rawSize != 0 && uint64_t{section.rawPointer} + section.rawSize > resourceSection.rawPointer) {
      return refuse(error, onlyRelocations);
    }
  }
  for (size_t index = resourceSection_ + 1; index < sections_.size(); ++index) {
    const Section& section = sections_[index];
    // Every section listed after the resources must sit at the relocation directory's RVA, and
    // above the resource section in both memory and file.
    if (section.virtualAddress != relocationRva || section.virtualAddress < resourceSection.virtualAddress ||
        section.rawPointer < resourceSection.rawPointer) {
      return refuse(error, onlyRelocations);
    }
  }
  return true;
}

bool PeImage::readResources(std::string& error) {
  const Section& resourceSection = sections_[resourceSection_];
  auto first = image_.begin() + resourceSection.rawPointer;
  // The raw size is padded to the file alignment and the virtual size may be smaller, so the
  // smaller of the two drops the padding before parsing.
  Bytes content(first, first + std::min(resourceSection.rawSize, resourceSection.virtualSize));
  return resources_.read(content, resourceSection.virtualAddress, error);
}

Bytes PeImage::write(const Bytes& trailer) const {
  const Section& resourceSection = sections_[resourceSection_];
  // Written for the same RVA, so the resource section keeps its address and its data RVAs point
  // into it.
  Bytes content = resources_.write(resourceSection.virtualAddress);
  // The unpadded size becomes both the section's virtual size and the resource directory's size.
  uint32_t contentSize = static_cast<uint32_t>(content.size());
  content.resize(alignUp(content.size(), fileAlignment_), 0);
  uint32_t rawSize = static_cast<uint32_t>(content.size());

  // The headers and all earlier sections are copied unchanged; the header fields patched below lie
  // inside this prefix because no section overlaps the headers.
  Bytes out(image_.begin(), image_.begin() + resourceSection.rawPointer);
  out.insert(out.end(), content.begin(), content.end());
  write32(out, resourceSection.headerAt + 8, contentSize);
  write32(out, resourceSection.headerAt + 16, rawSize);
  write32(out, dataDirectoriesAt_ + kResourceDirectory * 8 + 4, contentSize);

  // For example, resources at 0x2000 holding 0x2400 bytes with 0x1000 alignment give 0x5000 as the
  // next section's RVA.
  uint32_t nextRva = static_cast<uint32_t>(alignUp(uint64_t{resourceSection.virtualAddress} + contentSize, sectionAlignment_));
  // With no section after the resources, the image ends at the aligned end of the resource
  // section.
  uint32_t imageEnd = nextRva;
  for (size_t index = resourceSection_ + 1; index < sections_.size(); ++index) {
    const Section& section = sections_[index];
    write32(out, section.headerAt + 12, nextRva);
    // The moved section's data starts where the output currently ends, right after the padded
    // resources.
    write32(out, section.headerAt + 20, static_cast<uint32_t>(out.size()));
    // The relocation directory keeps its size and follows the section to its new RVA.
    write32(out, dataDirectoriesAt_ + kRelocationDirectory * 8, nextRva);
    out.insert(out.end(), image_.begin() + section.rawPointer, image_.begin() + section.rawPointer + section.rawSize);
    nextRva = static_cast<uint32_t>(alignUp(uint64_t{nextRva} + section.virtualSize, sectionAlignment_));
    imageEnd = nextRva;
  }
  write32(out, optionalHeaderAt_ + kSizeOfImage, imageEnd);
  uint32_t initialized = read32(image_, optionalHeaderAt_ + kSizeOfInitializedData);
  // The initialized size changes by the difference in raw size: for example 0x5000 - 0x400 +
  // 0x2600 gives 0x7200.
  write32(out, optionalHeaderAt_ + kSizeOfInitializedData, initialized - resourceSection.rawSize + rawSize);

  out.insert(out.end(), trailer.begin(), trailer.end());
  // The checksum field still holds the copied old value, which peChecksum skips.
  write32(out, optionalHeaderAt_ + kCheckSum, peChecksum(out, optionalHeaderAt_ + kCheckSum));
  return out;
}

uint32_t peChecksum(const Bytes& file, size_t checksumAt) {
  uint64_t sum = 0;
  // The file is summed as little-endian 16-bit words; the two words of the 4-byte checksum field
  // are left out.
  for (size_t i = 0; i < file.size(); i += 2) {
    if (i == checksumAt || i == checksumAt + 2) continue;
    // A final odd byte counts as a word whose high byte is zero.
    uint32_t word = file[i] | (i + 1 < file.size() ? file[i + 1] << 8 : 0);
    sum += word;
    // Folding the carry at each step keeps the sum within 16 bits plus one carry.
    sum = (sum & 0xFFFF) + (sum >> 16);
  }
  sum = (sum & 0xFFFF) + (sum >> 16);
  // For example, words 0x0001 and 0xFFFF fold to 1; adding 3 and 5 gives 9, and the file's length
  // of 11 makes 20.
  return static_cast<uint32_t>(sum + file.size());
}

}  // namespace koru::pack
