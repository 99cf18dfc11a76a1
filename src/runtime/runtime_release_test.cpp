/*
 * Tests how a Java home's "release" file yields a version and how version texts become four parts.
 * One table feeds raw bytes to releaseJavaVersion, covering quotes, blanks, line ends, key case,
 * non-ASCII values and cut prefixes. Another writes real files in a scratch tree to check the
 * bounded read of readReleaseJavaVersion. A third drives runtimeVersion with release-file and
 * registry-subkey forms. Each table case runs under SCOPED_TRACE, so a failure names its case.
 */
#include "runtime/runtime_release.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/scratch_folder_test.h"

namespace koru {
namespace {

// Embedded zero bytes survive only when the std::string was built with an explicit length, as the
// binary case does.
std::vector<uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

TEST(ReleaseFile, TakesTheJavaVersionLine) {
  struct Case {
    const char* name;
    std::string text;
    bool complete;
    // A TextView into a u"" literal, which lives for the whole run.
    TextView expected;
  };
  const Case cases[] = {
      {"a JDK 17 file", "IMPLEMENTOR=\"Eclipse Adoptium\"\nJAVA_RUNTIME_VERSION=\"17.0.2+8\"\n"
                        "JAVA_VERSION=\"17.0.2\"\nJAVA_VERSION_DATE=\"2022-01-18\"\n", true, u"17.0.2"},
      {"CRLF line ends", "IMPLEMENTOR=\"Azul\"\r\nJAVA_VERSION=\"1.8.0_392\"\r\nOS_NAME=\"Windows\"\r\n",
       true, u"1.8.0_392"},
      {"the last line without a line end", "JAVA_VERSION=\"21-ea\"", true, u"21-ea"},
      {"no quotes, blanks around the value", "JAVA_VERSION=  11.0.21 \t\r\n", true, u"11.0.21"},
      {"single quotes", "JAVA_VERSION='17'\n", true, u"17"},
      {"only one quote stays", "JAVA_VERSION=\"17\n", true, u"\"17"},
      {"the first JAVA_VERSION line wins", "JAVA_VERSION=\"11\"\nJAVA_VERSION=\"17\"\n", true, u"11"},
      {"no JAVA_VERSION line", "IMPLEMENTOR=\"x\"\nJAVA_RUNTIME_VERSION=\"17.0.2+8\"\n", true, u""},
      {"the key must begin the line", " JAVA_VERSION=\"17\"\nXJAVA_VERSION=\"18\"\n", true, u""},
      {"keys compare with their case", "java_version=\"17\"\n", true, u""},
      {"an empty file", "", true, u""},
      {"an empty value", "JAVA_VERSION=\n", true, u""},
      {"a value with a control character is none", std::string("JAVA_VERSION=\"1\x01" "7\"\n"), true,
       u""},
      {"a value with bytes beyond ASCII is none", "JAVA_VERSION=\"17\xC3\xA9\"\n", true, u""},
      {"binary bytes around the line", std::string("\x00\xFF\x13\n", 4) + "JAVA_VERSION=\"17\"\n" +
                                           std::string("\x00\x00\xFE", 3), true, u"17"},
      {"a prefix: a cut last line is not taken", "OS=x\nJAVA_VERSION=\"17.0", false, u""},
      {"a prefix: whole lines are", "JAVA_VERSION=\"17.0.9\"\nOS=\"Win", false, u"17.0.9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(releaseJavaVersion(bytesOf(c.text), c.complete), c.expected);
  }
}

TEST(ReleaseFile, ReadsABoundedPrefixOfTheHomesFile) {
  ScratchFolder tree("release");
  ASSERT_TRUE(tree.ok());
  // No release file at all reads as empty, not as an error.
  EXPECT_EQ(readReleaseJavaVersion(tree.path(u"missing\\")), u"");
  // A folder named release is no file.
  tree.makeFolder(u"folder\\release");
  EXPECT_EQ(readReleaseJavaVersion(tree.path(u"folder\\")), u"");

  tree.write(u"small\\release", "JAVA_VERSION=\"17.0.2\"\r\n");
  EXPECT_EQ(readReleaseJavaVersion(tree.path(u"small\\")), u"17.0.2");

  // A huge file: the line within the prefix is found, one beyond it is not read at all, and
  // one cut by the prefix's end is not taken.
  std::string filler(kReleaseFilePrefix, 'x');
  // The newline in the middle splits the filler into one whole line and a second line that the
  // prefix's end cuts.
  filler[kReleaseFilePrefix / 2] = '\n';
  tree.write(u"early\\release", "JAVA_VERSION=\"11\"\n" + filler + "\nJAVA_VERSION=\"99\"\n");
  EXPECT_EQ(readReleaseJavaVersion(tree.path(u"early\\")), u"11");
  tree.write(u"late\\release", filler + "\nJAVA_VERSION=\"17\"\n");
  EXPECT_EQ(readReleaseJavaVersion(tree.path(u"late\\")), u"");
  // The version line is 23 bytes, so the file runs 7 bytes past the prefix; the read ends at
  // JAVA_VERSION="17 with no line end, and that cut line is not taken.
  std::string cut(kReleaseFilePrefix - 16, '\n');
  tree.write(u"cut\\release", cut + "JAVA_VERSION=\"17.0.12\"\n");
  EXPECT_EQ(readReleaseJavaVersion(tree.path(u"cut\\")), u"");
  // A file of exactly the prefix's size whose last line is whole is read like a short one.
  tree.write(u"exact\\release", std::string(kReleaseFilePrefix - 16, '\n') + "JAVA_VERSION=17\n");
  EXPECT_EQ(readReleaseJavaVersion(tree.path(u"exact\\")), u"17");
  // A binary file names no version.
  tree.write(u"binary\\release", peImage(kMachineX64));
  EXPECT_EQ(readReleaseJavaVersion(tree.path(u"binary\\")), u"");
}

TEST(RuntimeVersion, PutsEveryFormIntoFourParts) {
  struct Case {
    TextView text;
    JreVersion expected;
    bool read;
  };
  const Case cases[] = {
      // Release files.
      {u"17.0.2", {{17, 0, 2, 0}}, true},
      {u"1.8.0_392", {{1, 8, 0, 392}}, true},
      {u"21-ea", {{21, 0, 0, 0}}, true},
      {u"11.0.21+9", {{11, 0, 21, 9}}, true},
      // Version subkeys.
      {u"17", {{17, 0, 0, 0}}, true},
      {u"21.0.1", {{21, 0, 1, 0}}, true},
      {u"21.0.1.12", {{21, 0, 1, 12}}, true},
      {u"17.0.9.8", {{17, 0, 9, 8}}, true},
      {u"zulu-17", {{17, 0, 0, 0}}, true},
      {u"zulu-17-jre", {{17, 0, 0, 0}}, true},
      {u"jdk-21", {{21, 0, 0, 0}}, true},
      // The Java 8 era's numbering: 8 is 1.8, whatever form it comes in.
      {u"8.0.392.8", {{1, 8, 0, 392}}, true},
      {u"zulu-8", {{1, 8, 0, 0}}, true},
      {u"jre-8", {{1, 8, 0, 0}}, true},
      {u"7.0.80", {{1, 7, 0, 80}}, true},
      {u"9", {{9, 0, 0, 0}}, true},
      {u"1.7", {{1, 7, 0, 0}}, true},
      // No version.
      {u"", {{0, 0, 0, 0}}, false},
      {u"latest", {{0, 0, 0, 0}}, false},
      {u"0", {{0, 0, 0, 0}}, true},
      {u"99999999999", {{0, 0, 0, 0}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(toUtf8(c.text));
    // Starting from all fives shows that every call overwrites the version, including a failed
    // one, which leaves 0.0.0.0.
    JreVersion version = JreVersion::all(5);
    EXPECT_EQ(runtimeVersion(c.text, version), c.read);
    EXPECT_EQ(version, c.expected);
  }
}

}  // namespace
}  // namespace koru
