/*
 * Tests checkJar on archives built by zipArchive. Well-formed archives must pass. Archives that
 * are prefixed, relocated, truncated or damaged must fail with a message that says what is wrong.
 */
#include "jar/jar_check.h"

#include <gtest/gtest.h>

#include "jar/test_zip.h"

namespace koru::pack {
namespace {

using test::zipArchive;

TEST(JarCheck, AcceptsArchivesWhoseOffsetsCountFromTheirOwnStart) {
  const Bytes cases[] = {
      zipArchive({{"Main.class", "x"}}),
      zipArchive({{"META-INF/MANIFEST.MF", "Manifest-Version: 1.0\n"}, {"a/B.class", "yz"}}),
      zipArchive({{"Main.class", "x"}}, "a comment PK\x05\x06 with an end signature inside"),
  };
  for (const Bytes& jar : cases) {
    std::string error;
    EXPECT_TRUE(checkJar(jar, error)) << error;
  }
}

TEST(JarCheck, RejectsWhatAJvmCouldNotReadAtTheEndOfAnExecutable) {
  Bytes good = zipArchive({{"Main.class", "x"}});
  Bytes prefixed = Bytes(100, 'x');
  prefixed.insert(prefixed.end(), good.begin(), good.end());
  // The same archive with its offsets counted from the start of the file it was appended to,
  // as "zip -A" leaves a self-extracting archive.
  Bytes adjusted = prefixed;
  // With no archive comment, the end record is the last 22 bytes; its field at 16 holds the
  // central directory's offset, which here is moved by the 100 prefixed bytes.
  size_t end = adjusted.size() - 22;
  write32(adjusted, end + 16, read32(adjusted, end + 16) + 100);
  Bytes trailing = good;
  trailing.push_back(0);
  Bytes badDirectory = good;
  // 22 bytes of end record, 46 of fixed central header and the 10 of "Main.class" lead back to the
  // start of the single central header.
  write32(badDirectory, good.size() - 22 - 46 - 10, 0x12345678);  // the central header's signature
  Bytes directoryTooLarge = good;
  // The field at 12 of the end record is the directory's size, set here far beyond the file.
  write32(directoryTooLarge, good.size() - 22 + 12, 0x7FFFFFFF);
  struct Case { const char* what; Bytes jar; const char* message; };
  const Case cases[] = {
      {"empty file", Bytes(), "is not a jar"},
      {"text", Bytes(100, 'a'), "no end record"},
      {"trailing byte", trailing, "no end record"},
      {"empty archive", zipArchive({}), "empty zip archive"},
      {"bytes before it", prefixed, "do not count from its own first byte"},
      {"offsets adjusted to a file", adjusted, "its first entry is not at its start"},
      {"damaged directory", badDirectory, "damaged central directory"},
      {"directory larger than the file", directoryTooLarge, "damaged central directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_FALSE(checkJar(c.jar, error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace koru::pack
