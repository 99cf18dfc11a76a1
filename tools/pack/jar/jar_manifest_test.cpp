/*
 * Checks manifest parsing against line ends, case, continuations, duplicates and entry sections.
 * It also checks readJarManifest on stored, deflated and differently cased manifests built by the
 * zipArchive fixture, and ZipArchive::readEntry's refusals for altered copies of one real entry.
 * Each table case runs under SCOPED_TRACE, so a failure names its case.
 */
#include "jar/jar_manifest.h"

#include <gtest/gtest.h>

#include "jar/test_zip.h"

namespace koru::pack {
namespace {

using test::ZipMethod;
using test::zipArchive;

TEST(JarManifest, ReadsTheMainSectionAsAJavaRuntimeDoes) {
  struct Case { const char* what; std::string text; const char* name; bool found; std::string value; };
  // In the continuation case, "java.ba" and "se/java.util" join with no blank because exactly one
  // leading blank is dropped, while "  x/y" keeps one and adds " x/y".
  const Case cases[] = {
      {"CR LF", "Manifest-Version: 1.0\r\nMain-Class: a.B\r\n", "Main-Class", true, "a.B"},
      {"LF, no end at the last line", "Main-Class: a.B\nX: y", "Main-Class", true, "a.B"},
      {"CR", "X: y\rMain-Class: a.B\r", "Main-Class", true, "a.B"},
      {"names without regard to case", "main-class: a.B\n", "Main-Class", true, "a.B"},
      {"continued over lines of 72 bytes", "Add-Opens: java.base/java.lang java.ba\r\n se/java.util\r\n  x/y\r\n",
       "Add-Opens", true, "java.base/java.lang java.base/java.util x/y"},
      {"the last of two", "Main-Class: a.B\nMain-Class: c.D\n", "Main-Class", true, "c.D"},
      {"blanks around the value", "Main-Class:   a.B  \n", "Main-Class", true, "a.B"},
      {"an entry section does not count", "Manifest-Version: 1.0\n\nName: a/B.class\nMain-Class: a.B\n", "Main-Class",
       false, ""},
      {"a name only in a value", "X: Main-Class: a.B\n", "Main-Class", false, ""},
      {"empty", "", "Main-Class", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    JarManifest manifest;
    manifest.parse(c.text);
    std::string value;
    EXPECT_EQ(manifest.attribute(c.name, value), c.found);
    // value stays empty when nothing is found, because attribute writes it only on a match.
    EXPECT_EQ(value, c.value);
  }
}

TEST(JarManifest, IsFoundStoredOrDeflatedAnywhereInTheJar) {
  const std::string text = "Manifest-Version: 1.0\r\nMain-Class: a.B\r\n";
  const Bytes jars[] = {
      zipArchive({{"META-INF/MANIFEST.MF", text}}, "", ZipMethod::stored),
      zipArchive({{"a/B.class", "x"}, {"META-INF/MANIFEST.MF", text}}, "", ZipMethod::deflated),
      zipArchive({{"META-INF/", ""}, {"meta-inf/manifest.mf", text}}, "", ZipMethod::deflated),
  };
  for (const Bytes& jar : jars) {
    ZipArchive archive(jar);
    JarManifest manifest;
    bool found = false;
    std::string error, value;
    ASSERT_TRUE(archive.read(error)) << error;
    ASSERT_TRUE(readJarManifest(archive, manifest, found, error)) << error;
    EXPECT_TRUE(found);
    EXPECT_TRUE(manifest.attribute("Main-Class", value));
    EXPECT_EQ(value, "a.B");
  }
  Bytes none = zipArchive({{"a/B.class", "x"}});
  ZipArchive archive(none);
  JarManifest manifest;
  // found starts true, so the test shows readJarManifest setting it false.
  bool found = true;
  std::string error;
  ASSERT_TRUE(archive.read(error)) << error;
  EXPECT_TRUE(readJarManifest(archive, manifest, found, error));
  EXPECT_FALSE(found);
}

TEST(ZipArchive, GivesAnEntrysBytesOrSaysWhyNot) {
  // 3000 bytes read with a limit of 3000 succeeds, while the same entry with 2999 is refused as
  // too large.
  const std::string image(3000, 'p');
  Bytes jar = zipArchive({{"a.txt", "alpha"}, {"splash.png", image}}, "", ZipMethod::deflated);
  ZipArchive archive(jar);
  std::string error;
  ASSERT_TRUE(archive.read(error)) << error;
  ASSERT_EQ(archive.entries().size(), 2u);
  Bytes content;
  ASSERT_NE(archive.find("splash.png"), nullptr);
  ASSERT_TRUE(archive.readEntry(*archive.find("splash.png"), 3000, content, error)) << error;
  EXPECT_EQ(std::string(content.begin(), content.end()), image);
  EXPECT_EQ(archive.find("missing.png"), nullptr);

  ZipEntry entry = *archive.find("a.txt");
  struct Case { const char* what; ZipEntry entry; const char* message; };
  ZipEntry tooLarge = *archive.find("splash.png");
  // Each copy of the "a.txt" entry changes one field, so each check in readEntry is reached in
  // turn, in the order the checks run.
  ZipEntry wrongCrc = entry, encrypted = entry, otherMethod = entry, outside = entry, wrongSize = entry;
  wrongCrc.crc ^= 1;
  encrypted.flags = 1;
  otherMethod.method = 12;
  // Ten bytes before the end leaves no room for a 30-byte local header.
  outside.localHeaderAt = jar.size() - 10;
  // "alpha" inflates to 5 bytes, so with room for 4 the stream cannot reach its end.
  wrongSize.size = 4;
  const Case cases[] = {
      {"too large", tooLarge, "is larger than 2999 bytes (3000)"},
      {"CRC", wrongCrc, "is damaged (its CRC does not match)"},
      {"encrypted", encrypted, "is encrypted"},
      {"method", otherMethod, "is compressed with a method other than deflate (12)"},
      {"local header", outside, "is damaged (its local header is not where the central directory says)"},
      {"size", wrongSize, "is damaged (its compressed data does not inflate to its size)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(archive.readEntry(c.entry, 2999, content, error));
    EXPECT_EQ(error, c.message);
    // readEntry clears content on every failure.
    EXPECT_TRUE(content.empty());
  }
}

}  // namespace
}  // namespace koru::pack
