/*
 * Parses a PE32 or PE32+ image, checks that its layout allows the resource section to be rebuilt,
 * and records the offsets of the optional header, data directories, section headers and the
 * resource section's index, then loads the ResourceTable from that section. write depends on all
 * of this state, so it may only be called after read has succeeded. It keeps every byte before the
 * resource section, appends the newly written resources, moves the sections after it (only base
 * relocations are allowed there) behind them, patches the affected header fields, appends a
 * trailer and recomputes the checksum.
 */
#include "pe_image.h"

#include <algorithm>

namespace koru::pack {

namespace {

constexpr uint16_t kPe32Magic = 0x10b;
constexpr uint16_t kPe32PlusMagic = 0x20b;
constexpr size_t kSectionHeaderSize = 40;
constexpr uint32_t kMaxFileAlignment = 0x10000;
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
  const Bytes& d = image_;
  // The 64-byte DOS header must be present; its offset 60 holds where the PE header starts.
  if (!fits(d.size(), 0, 64) || d[0] != 'M' || d[1] != 'Z') return refuse(error, "not a PE image (no MZ header)");
  uint32_t peAt = read32(d, 60);
  if (!fits(d.size(), peAt, 24) || read32(d, peAt) != 0x00004550) return refuse(error, "not a PE image (no PE header)");
  uint16_t sectionCount = read16(d, peAt + 6), optionalSize = read16(d, peAt + 20);
  optionalHeaderAt_ = peAt + 24;
  // 72 bytes cover every fixed field read here, up to the 2-byte Subsystem at 68.
  if (!fits(d.size(), optionalHeaderAt_, optionalSize) || optionalSize < 72) return refuse(error, "truncated PE headers");
  uint16_t magic = read16(d, optionalHeaderAt_);
  // The directory table starts at 112 in PE32+ and at 96 in PE32; 0 marks an unknown magic. The
  // directory count sits in the 4 bytes just before the table.
  size_t directoriesOffset = magic == kPe32PlusMagic ? 112 : magic == kPe32Magic ? 96 : 0;
  if (directoriesOffset == 0) return refuse(error, "unknown PE optional header");
  uint32_t directoryCount = read32(d, optionalHeaderAt_ + directoriesOffset - 4);
  // At least six directories are needed so that index 5 (relocations) exists, and the whole table
  // must lie within the optional header.
  if (directoryCount <= kRelocationDirectory || directoriesOffset + directoryCount * 8 > optionalSize) {
    return refuse(error, "PE image without resource and relocation directories");
  }
  dataDirectoriesAt_ = optionalHeaderAt_ + directoriesOffset;
  subsystem_ = read16(d, optionalHeaderAt_ + kSubsystem);
  sectionAlignment_ = read32(d, optionalHeaderAt_ + kSectionAlignment);
  fileAlignment_ = read32(d, optionalHeaderAt_ + kFileAlignment);
  if (fileAlignment_ == 0 || sectionAlignment_ == 0) return refuse(error, "PE image without alignment");
  // The new resource section is padded to the file alignment: a real one is a power of two of
  // 64 KiB at most, and a damaged value would ask for gigabytes of padding.
  if ((fileAlignment_ & (fileAlignment_ - 1)) != 0 || fileAlignment_ > kMaxFileAlignment ||
      (sectionAlignment_ & (sectionAlignment_ - 1)) != 0) {
    return refuse(error, "PE image with an alignment that is no power of two (or a file alignment above 64 KiB)");
  }

  size_t sectionsAt = optionalHeaderAt_ + optionalSize;
  if (!fits(d.size(), sectionsAt, sectionCount * kSectionHeaderSize)) return refuse(error, "truncated section table");
  sections_.clear();
  uint64_t fileEnd = 0;
  for (size_t i = 0; i < sectionCount; ++i) {
    Section s;
    s.headerAt = sectionsAt + i * kSectionHeaderSize;
    s.virtualSize = read32(d, s.headerAt + 8);
    s.virtualAddress = read32(d, s.headerAt + 12);
    s.rawSize = read32(d, s.headerAt + 16);
    s.rawPointer = read32(d, s.headerAt + 20);
    if (s.rawSize != 0 && !fits(d.size(), s.rawPointer, s.rawSize)) return refuse(error, "a section lies outside the file");
    // The headers are kept and updated in place, before the sections that are rewritten.
    if (s.rawSize != 0 && s.rawPointer < sectionsAt + sectionCount * kSectionHeaderSize) {
      return refuse(error, "a section overlaps the headers");
    }
    // fileEnd is the largest end of any section's raw data; 64-bit arithmetic keeps pointer plus
    // size from wrapping.
    if (s.rawSize != 0) fileEnd = std::max<uint64_t>(fileEnd, uint64_t{s.rawPointer} + s.rawSize);
    sections_.push_back(s);
  }
  // write emits nothing after the last section except the trailer it is given, so such data would
  // be lost.
  if (fileEnd != d.size()) return refuse(error, "the image carries data after its last section");
  // A non-zero size in the security directory entry is taken as a signature.
  if (read32(d, dataDirectoriesAt_ + kSecurityDirectory * 8 + 4) != 0) return refuse(error, "the image is signed");

  uint32_t resourceRva = read32(d, dataDirectoriesAt_ + kResourceDirectory * 8);
  uint32_t relocationRva = read32(d, dataDirectoriesAt_ + kRelocationDirectory * 8);
  // sections_.size() stands for "not found"; if several sections share the RVA, the last one wins.
  resourceSection_ = sections_.size();
  for (size_t i = 0; i < sections_.size(); ++i) {
    if (sections_[i].virtualAddress == resourceRva) resourceSection_ = i;
  }
  if (resourceRva == 0 || resourceSection_ == sections_.size()) return refuse(error, "the image has no resource section");
  if (sections_[resourceSection_].rawSize == 0) return refuse(error, "the image's resource section is empty");
  // The sections after the resource section, in order, are rewritten behind it: only the base
  // relocations may be among them, and none listed before it may lie behind it in the file.
  for (size_t i = 0; i < resourceSection_; ++i) {
    const Section& s = sections_[i];
    if (s.rawSize != 0 && uint64_t{s.rawPointer} + s.rawSize > sections_[resourceSection_].rawPointer) {
      return refuse(error, "a section other than the relocations follows the resource section");
    }
  }
  for (size_t i = resourceSection_ + 1; i < sections_.size(); ++i) {
    const Section& s = sections_[i];
    if (s.virtualAddress != relocationRva || s.virtualAddress < sections_[resourceSection_].virtualAddress ||
        s.rawPointer < sections_[resourceSection_].rawPointer) {
      return refuse(error, "a section other than the relocations follows the resource section");
    }
  }
  const Section& rsrc = sections_[resourceSection_];
  // Copies min(raw, virtual) bytes, which drops file-alignment padding: raw 0x600 with virtual
  // 0x5A8 gives 0x5A8 bytes.
  Bytes content(d.begin() + rsrc.rawPointer, d.begin() + rsrc.rawPointer + std::min(rsrc.rawSize, rsrc.virtualSize));
  // On failure, error holds the reason and the resource table keeps its previous entries.
  return resources_.read(content, rsrc.virtualAddress, error);
}

Bytes PeImage::write(const Bytes& trailer) const {
  const Section& rsrc = sections_[resourceSection_];
  Bytes content = resources_.write(rsrc.virtualAddress);
  uint32_t contentSize = static_cast<uint32_t>(content.size());
  // The unpadded size becomes the VirtualSize and the directory size; the padded size becomes the
  // raw size.
  content.resize(alignUp(content.size(), fileAlignment_), 0);
  uint32_t rawSize = static_cast<uint32_t>(content.size());

  // Everything before the old resource data is copied unchanged, headers included; read made sure
  // no earlier section reaches past this point.
  Bytes out(image_.begin(), image_.begin() + rsrc.rawPointer);
  out.insert(out.end(), content.begin(), content.end());
  write32(out, rsrc.headerAt + 8, contentSize);
  write32(out, rsrc.headerAt + 16, rawSize);
  write32(out, dataDirectoriesAt_ + kResourceDirectory * 8 + 4, contentSize);

  // The next RVA after the new resources: an RVA of 0x2000 with 0x1234 bytes and 0x1000 alignment
  // gives 0x4000.
  uint32_t nextRva = static_cast<uint32_t>(alignUp(uint64_t{rsrc.virtualAddress} + contentSize, sectionAlignment_));
  uint32_t imageEnd = nextRva;
  for (size_t i = resourceSection_ + 1; i < sections_.size(); ++i) {
    const Section& s = sections_[i];
    // Each later section gets a new RVA and raw pointer and becomes the relocation directory's
    // target; that directory's size stays as read, since the data is copied unchanged.
    write32(out, s.headerAt + 12, nextRva);
    write32(out, s.headerAt + 20, static_cast<uint32_t>(out.size()));
    write32(out, dataDirectoriesAt_ + kRelocationDirectory * 8, nextRva);
    out.insert(out.end(), image_.begin() + s.rawPointer, image_.begin() + s.rawPointer + s.rawSize);
    // Advances by the virtual size, so sections after this one are spaced by their in-memory
    // extent.
    nextRva = static_cast<uint32_t>(alignUp(uint64_t{nextRva} + s.virtualSize, sectionAlignment_));
    imageEnd = nextRva;
  }
  // SizeOfImage ends at the last moved section, or at the aligned end of the resources when none
  // follows.
  write32(out, optionalHeaderAt_ + kSizeOfImage, imageEnd);
  uint32_t initialized = read32(image_, optionalHeaderAt_ + kSizeOfInitializedData);
  // The old resource raw size is swapped for the new one in SizeOfInitializedData.
  write32(out, optionalHeaderAt_ + kSizeOfInitializedData, initialized - rsrc.rawSize + rawSize);

  // The trailer is appended after the last section and is covered by the checksum.
  out.insert(out.end(), trailer.begin(), trailer.end());
  write32(out, optionalHeaderAt_ + kCheckSum, peChecksum(out, optionalHeaderAt_ + kCheckSum));
  return out;
}

// Adds the file as little-endian 16-bit words with end-around carry, skipping the 4-byte checksum
// field, folds once more, and adds the file length. An odd last byte counts as a word with a zero
// high byte.
uint32_t peChecksum(const Bytes& file, size_t checksumAt) {
  uint64_t sum = 0;
  for (size_t i = 0; i < file.size(); i += 2) {
    // Both halves of the field are skipped by word position, so checksumAt must be even.
    if (i == checksumAt || i == checksumAt + 2) continue;
    uint32_t word = file[i] | (i + 1 < file.size() ? file[i + 1] << 8 : 0);
    sum += word;
    // Folding after every addition keeps sum just above 16 bits, so the 64-bit total never
    // overflows.
    sum = (sum & 0xFFFF) + (sum >> 16);
  }
  sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<uint32_t>(sum + file.size());
}

}  // namespace koru::pack
