// Test fixture: a small PE32+ image laid out as the linker lays out the launchers (code, a
// resource section, then the base relocations).
#pragma once

#include <string>
#include <utility>

#include "bytes.h"
#include "pe/resources.h"

namespace koru::pack::test {

// File alignment is the unit every section's raw size is rounded to; section alignment is the unit
// their RVAs are spaced by.
inline constexpr uint32_t kFileAlignment = 0x200;
inline constexpr uint32_t kSectionAlignment = 0x1000;
// Offset of the PE header, which the DOS header records at offset 60.
inline constexpr size_t kPeAt = 0x80;
inline constexpr size_t kOptionalAt = kPeAt + 24;
inline constexpr size_t kOptionalSize = 240;
// Section headers follow the optional header: 0x80 + 24 + 240 = 0x170, so the three 40-byte
// headers end at 0x1E8, inside the 0x400 bytes of headers.
inline constexpr size_t kSectionsAt = kOptionalAt + kOptionalSize;

inline Bytes manifestBytes() {
  std::string text =
      "<assembly><trustInfo><security><requestedPrivileges>"
      "<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>"
      "</requestedPrivileges></security></trustInfo></assembly>";
  return Bytes(text.begin(), text.end());
}

/// The resources of the fixture: a manifest and a dialog, as the launchers carry them.
inline ResourceTable launcherResources() {
  ResourceTable table;
  table.put(Resource{ResourceId::id(kManifestType), ResourceId::id(1), 1033, 0, manifestBytes()});
  table.put(Resource{ResourceId::id(kDialogType), ResourceId::id(201), 1033, 0, Bytes(766, 0xD1)});
  return table;
}

/// A PE32+ image: .text (0x300 bytes of 0xCC), .rsrc holding `resources`, .reloc (0x5dc bytes
/// of 0x7E), the subsystem given.
inline Bytes peImage(const ResourceTable& resources, uint16_t subsystem = 3) {
  // `directory` is the data-directory index the section fills; 99 lies outside the 16 entries, so
  // .text gets none.
  struct Section { const char* name; uint32_t rva; Bytes data; uint32_t directory; };
  // The resources are laid out for RVA 0x2000, the RVA .rsrc is given below, so their data entries
  // point into it.
  Bytes rsrc = resources.write(0x2000);
  Section sections[] = {{".text", 0x1000, Bytes(0x300, 0xCC), 99},
                        {".rsrc", 0x2000, rsrc, 2},
                        {".reloc", static_cast<uint32_t>(alignUp(0x2000 + rsrc.size(), kSectionAlignment)),
                         Bytes(0x5dc, 0x7E), 5}};
  // The headers fill 0x400 bytes, the SizeOfHeaders written below; section data is appended after
  // them.
  Bytes image(0x400, 0);
  image[0] = 'M';
  image[1] = 'Z';
  write32(image, 60, kPeAt);
  write32(image, kPeAt, 0x00004550);
  write16(image, kPeAt + 4, 0x8664);
  write16(image, kPeAt + 6, 3);
  write16(image, kPeAt + 20, kOptionalSize);
  write16(image, kOptionalAt, 0x20b);
  write32(image, kOptionalAt + 32, kSectionAlignment);
  write32(image, kOptionalAt + 36, kFileAlignment);
  write32(image, kOptionalAt + 60, 0x400);  // SizeOfHeaders
  write16(image, kOptionalAt + 68, subsystem);
  // Sixteen data directories, whose table starts at optional-header offset 112 for PE32+.
  write32(image, kOptionalAt + 108, 16);
  uint32_t initialized = 0;
  for (size_t i = 0; i < 3; ++i) {
    Section& s = sections[i];
    size_t header = kSectionsAt + i * 40;
    for (size_t k = 0; s.name[k] != 0; ++k) image[header + k] = static_cast<uint8_t>(s.name[k]);
    uint32_t raw = static_cast<uint32_t>(alignUp(s.data.size(), kFileAlignment));
    write32(image, header + 8, static_cast<uint32_t>(s.data.size()));
    write32(image, header + 12, s.rva);
    write32(image, header + 16, raw);
    // The raw pointer is the image's current size, so each section's data follows the previous
    // one's, already padded.
    write32(image, header + 20, static_cast<uint32_t>(image.size()));
    // Only .rsrc and .reloc count as initialized data; .text is skipped.
    if (i > 0) initialized += raw;
    if (s.directory < 16) {
      write32(image, kOptionalAt + 112 + s.directory * 8, s.rva);
      write32(image, kOptionalAt + 112 + s.directory * 8 + 4, static_cast<uint32_t>(s.data.size()));
    }
    // Padding happens after the header records the unpadded size as the virtual size.
    s.data.resize(raw, 0);
    image.insert(image.end(), s.data.begin(), s.data.end());
  }
  write32(image, kOptionalAt + 8, initialized);
  // SizeOfImage: the end of .reloc rounded up to the section alignment.
  write32(image, kOptionalAt + 56,
          static_cast<uint32_t>(alignUp(sections[2].rva + 0x5dc, kSectionAlignment)));
  return image;
}

}  // namespace koru::pack::test
