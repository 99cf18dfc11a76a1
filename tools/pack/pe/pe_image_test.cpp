#include "pe/pe_image.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "jar/test_zip.h"
#include "pe/test_image.h"

namespace koru::pack {
namespace {

using test::kOptionalAt;
using test::kSectionsAt;

bool sameResources(const ResourceTable& a, const ResourceTable& b) {
  auto key = [](const Resource& r) {
    return std::make_tuple(r.type.isText, r.type.number, r.type.text, r.name.isText, r.name.number, r.name.text,
                           r.language);
  };
  auto sorted = [&](const ResourceTable& t) {
    std::vector<Resource> v = t.entries();
    std::sort(v.begin(), v.end(), [&](const Resource& x, const Resource& y) { return key(x) < key(y); });
    return v;
  };
  std::vector<Resource> x = sorted(a), y = sorted(b);
  if (x.size() != y.size()) return false;
  for (size_t i = 0; i < x.size(); ++i) {
    if (key(x[i]) != key(y[i]) || x[i].codePage != y[i].codePage || x[i].data != y[i].data) return false;
  }
  return true;
}

TEST(ResourceTable, WritesWhatItReadsWithNamesBeforeIdsAndAlignedData) {
  ResourceTable table;
  // Odd sizes and distinct bytes, so that each blob can be found and its alignment seen.
  table.put(Resource{ResourceId::id(10), ResourceId::id(1), 0, 0, Bytes(3, 0xA1)});
  table.put(Resource{ResourceId::id(10), ResourceId::name(u"zeta"), 1033, 1252, Bytes(9, 0xA2)});
  table.put(Resource{ResourceId::id(10), ResourceId::name(u"Alpha"), 1033, 0, Bytes(5, 0xA3)});
  table.put(Resource{ResourceId::name(u"CUSTOM"), ResourceId::id(3), 1031, 0, Bytes(7, 0xA4)});
  table.put(Resource{ResourceId::name(u"CUSTOM"), ResourceId::id(3), 1033, 0, Bytes(2, 0xA5)});
  table.put(Resource{ResourceId::id(3), ResourceId::id(2), 0, 0, Bytes(100, 0xA6)});
  const uint32_t rva = 0x56000;
  Bytes section = table.write(rva);

  ResourceTable back;
  std::string error;
  ASSERT_TRUE(back.read(section, rva, error)) << error;
  EXPECT_TRUE(sameResources(table, back));
  // Root: one named type, then ids 3 and 10 in ascending order.
  EXPECT_EQ(read16(section, 12), 1);
  EXPECT_EQ(read16(section, 14), 2);
  EXPECT_NE(read32(section, 16) & 0x80000000u, 0u);
  EXPECT_EQ(read32(section, 24), 3u);
  EXPECT_EQ(read32(section, 32), 10u);
  // Within type 10 the names come first, ignoring case: Alpha, zeta, then id 1.
  std::vector<std::u16string> order;
  for (const Resource& r : back.entries()) {
    if (r.type == ResourceId::id(10)) order.push_back(r.name.isText ? r.name.text : u"#");
  }
  EXPECT_EQ(order, (std::vector<std::u16string>{u"Alpha", u"zeta", u"#"}));
  // Every data entry points to 8-byte aligned data.
  for (const Resource& r : back.entries()) {
    auto found = std::search(section.begin(), section.end(), r.data.begin(), r.data.end());
    ASSERT_NE(found, section.end());
    EXPECT_EQ((found - section.begin()) % 8, 0);
  }
  EXPECT_EQ(section.size() % 8, 0u);
}

TEST(ResourceTable, RejectsDamagedDirectories) {
  Bytes good = test::launcherResources().write(0x2000);
  struct Case { const char* what; Bytes section; };
  Bytes loop = good;
  write32(loop, 16 + 4, 0x80000000u);  // the first type's directory is the root again
  Bytes outside = good;
  write32(outside, 16 + 4, 0x80000000u | 0xFFF0u);
  Bytes truncated(good.begin(), good.begin() + 20);
  Bytes dataOutside = good;
  // The first data entry follows the three directories of the first type (root has 2 entries,
  // the type and name levels 1 each): its RVA moves beyond the section.
  size_t firstDataEntry = (16 + 2 * 8) + 2 * (16 + 8) + 2 * (16 + 8);
  write32(dataOutside, firstDataEntry, 0x2000 + static_cast<uint32_t>(good.size()));
  const Case cases[] = {{"loop", loop}, {"outside", outside}, {"truncated", truncated},
                        {"data outside", dataOutside}, {"empty", Bytes()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResourceTable table;
    std::string error;
    EXPECT_FALSE(table.read(c.section, 0x2000, error));
    EXPECT_NE(error.find("damaged"), std::string::npos) << error;
  }
}

TEST(PeImage, RebuildsTheResourceSectionAndMovesTheRelocationsBehindIt) {
  Bytes original = test::peImage(test::launcherResources());
  PeImage image;
  std::string error;
  ASSERT_TRUE(image.read(original, error)) << error;
  EXPECT_EQ(image.subsystem(), kSubsystemConsole);
  // Enough data to need two more pages of address space.
  image.resources().put(Resource{ResourceId::id(kRcDataType), ResourceId::id(1), 0, 0, Bytes(0x2345, 0x42)});
  Bytes trailer = test::zipArchive({{"a.txt", "hello"}});
  Bytes out = image.write(trailer);

  uint32_t rsrcSize = read32(out, kSectionsAt + 40 + 8);
  uint32_t rsrcRaw = read32(out, kSectionsAt + 40 + 16);
  EXPECT_GE(rsrcSize, 0x2345u);
  EXPECT_EQ(rsrcRaw % test::kFileAlignment, 0u);
  EXPECT_EQ(read32(out, kSectionsAt + 40 + 12), 0x2000u);               // resource RVA kept
  EXPECT_EQ(read32(out, kOptionalAt + 112 + 2 * 8), 0x2000u);
  EXPECT_EQ(read32(out, kOptionalAt + 112 + 2 * 8 + 4), rsrcSize);
  uint32_t relocRva = read32(out, kSectionsAt + 80 + 12), relocAt = read32(out, kSectionsAt + 80 + 20);
  EXPECT_EQ(relocRva, alignUp(0x2000 + rsrcSize, test::kSectionAlignment));
  EXPECT_EQ(read32(out, kOptionalAt + 112 + 5 * 8), relocRva);
  EXPECT_EQ(relocAt, read32(out, kSectionsAt + 40 + 20) + rsrcRaw);
  EXPECT_EQ(out[relocAt], 0x7E);
  EXPECT_EQ(out[relocAt + 0x5db], 0x7E);
  EXPECT_EQ(read32(out, kOptionalAt + 56), alignUp(relocRva + 0x5dc, test::kSectionAlignment));
  // The code is untouched, the trailer follows the last section unchanged.
  EXPECT_TRUE(std::equal(original.begin() + 0x400, original.begin() + 0x600, out.begin() + 0x400));
  size_t imageEnd = relocAt + read32(out, kSectionsAt + 80 + 16);
  ASSERT_EQ(out.size(), imageEnd + trailer.size());
  EXPECT_TRUE(std::equal(trailer.begin(), trailer.end(), out.begin() + imageEnd));
  // Initialized data grows by the resource section's growth; the checksum covers the file.
  uint32_t oldRaw = read32(original, kSectionsAt + 40 + 16);
  EXPECT_EQ(read32(out, kOptionalAt + 8), read32(original, kOptionalAt + 8) - oldRaw + rsrcRaw);
  EXPECT_EQ(read32(out, kOptionalAt + 64), peChecksum(out, kOptionalAt + 64));

  // Read again, the image holds what was put in.
  PeImage again;
  Bytes withoutTrailer(out.begin(), out.begin() + imageEnd);
  ASSERT_TRUE(again.read(withoutTrailer, error)) << error;
  EXPECT_TRUE(sameResources(image.resources(), again.resources()));
}

TEST(PeImage, ChecksumIsTheFoldedWordSumPlusTheLength) {
  // Words 0x0001, 0xFFFF, (checksum field skipped), 0x0003 and a last odd byte 0x05.
  Bytes file = {0x01, 0x00, 0xFF, 0xFF, 0xAA, 0xBB, 0xCC, 0xDD, 0x03, 0x00, 0x05};
  // 1 + 0xFFFF = 0x10000 -> folded 0x0001; + 3 + 5 = 9; plus the length 11.
  EXPECT_EQ(peChecksum(file, 4), 9u + 11u);
}

TEST(PeImage, RejectsImagesItCannotRebuild) {
  Bytes good = test::peImage(test::launcherResources());
  Bytes notMz = good;
  notMz[0] = 'X';
  Bytes notPe = good;
  notPe[test::kPeAt] = 'X';
  Bytes overlay = good;
  overlay.push_back(0);
  Bytes signedImage = good;
  write32(signedImage, kOptionalAt + 112 + 4 * 8 + 4, 16);
  Bytes notLast = good;
  write32(notLast, kOptionalAt + 112 + 5 * 8, 0);  // .reloc no longer the relocations
  Bytes noResources = good;
  write32(noResources, kOptionalAt + 112 + 2 * 8, 0);
  Bytes hugeAlignment = good;
  write32(hugeAlignment, kOptionalAt + 36, 0x80000000);
  Bytes oddAlignment = good;
  write32(oddAlignment, kOptionalAt + 32, 0x1001);
  Bytes overHeaders = good;  // the resource section's raw data moved onto the headers
  write32(overHeaders, kSectionsAt + 40 + 20, 0);
  Bytes textBehind = good;  // .text listed first, its data moved behind the resources
  write32(textBehind, kSectionsAt + 20, read32(good, kSectionsAt + 40 + 20) + 0x200);
  Bytes emptyResources = good;
  write32(emptyResources, kSectionsAt + 40 + 16, 0);
  struct Case { const char* what; Bytes image; const char* message; };
  const Case cases[] = {
      {"not MZ", notMz, "no MZ header"},
      {"file alignment of 2 GiB", hugeAlignment, "alignment"},
      {"section alignment no power of two", oddAlignment, "alignment"},
      {"section over the headers", overHeaders, "overlaps the headers"},
      {"empty resource section", emptyResources, "resource section is empty"},
      {"earlier section behind the resources", textBehind, "other than the relocations"},
      {"not PE", notPe, "no PE header"},
      {"short", Bytes(good.begin(), good.begin() + 100), "PE"},
      {"overlay", overlay, "data after its last section"},
      {"signed", signedImage, "signed"},
      {"section after resources", notLast, "other than the relocations"},
      {"no resources", noResources, "no resource section"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PeImage image;
    std::string error;
    EXPECT_FALSE(image.read(c.image, error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace koru::pack
