/*
 * Checks the Java home probes against real files: each test builds a scratch folder tree, writes
 * the files a case needs, and calls the probe with the tree's root, which ends with a backslash.
 * The JVM library cases walk a table of present libraries and JVM types and check both the path
 * found and the server flag. The image cases write byte images with a chosen machine, NT header
 * offset and length, and expect 0 for anything the header reads cannot complete.
 */
#include "runtime/java_home.h"

#include <gtest/gtest.h>

#include <vector>

#include "runtime/scratch_folder_test.h"

namespace koru {
namespace {

// Paths relative to a home, in the form findJvmLibrary appends them; each case below lists which
// of these exist in its tree.
constexpr TextView kClient = u"bin\\client\\jvm.dll";
constexpr TextView kClassic = u"bin\\classic\\jvm.dll";
constexpr TextView kHotspot = u"bin\\hotspot\\jvm.dll";
constexpr TextView kServer = u"bin\\server\\jvm.dll";
constexpr TextView kJrockit = u"bin\\jrockit\\jvm.dll";

TEST(PathExists, FindsFilesAndFoldersButNoPatterns) {
  ScratchFolder tree;
  ASSERT_TRUE(tree.ok());
  tree.write(u"bin\\java.dll");
  EXPECT_TRUE(pathExists(tree.root() + u"bin\\java.dll"));
  // A folder counts as existing too, as long as its path has no trailing backslash.
  EXPECT_TRUE(pathExists(tree.root() + u"bin"));
  // A directory search for a path that ends in a backslash finds nothing, not even the folder.
  EXPECT_FALSE(pathExists(tree.root() + u"bin\\"));
  EXPECT_FALSE(pathExists(tree.root() + u"bin\\jvm.dll"));
  EXPECT_FALSE(pathExists(tree.root() + u"missing\\java.dll"));
  // A pattern would match some other entry; it names no file.
  EXPECT_FALSE(pathExists(tree.root() + u"bin\\*.dll"));
  EXPECT_FALSE(pathExists(tree.root() + u"bin\\java.?ll"));
}

TEST(IsJavaHome, NeedsBinJavaDllRightInsideTheHome) {
  ScratchFolder tree;
  ASSERT_TRUE(tree.ok());
  tree.write(u"home\\bin\\java.dll");
  tree.write(u"outer\\jre\\bin\\java.dll");
  tree.write(u"libonly\\bin\\client\\jvm.dll");
  EXPECT_TRUE(isJavaHome(tree.root() + u"home\\"));
  EXPECT_FALSE(isJavaHome(tree.root() + u"outer\\"));
  EXPECT_FALSE(isJavaHome(tree.root() + u"libonly\\"));
  // Without its trailing backslash the home glues "bin" onto its own name.
  EXPECT_FALSE(isJavaHome(tree.root() + u"home"));
}

TEST(FindJvmLibrary, ProbesByJvmType) {
  struct Case {
    std::vector<TextView> libraries;
    JvmType type;
    TextView expected;  // empty: nothing usable
    bool server;
  };
  // Traces: with client and server libraries, favor_server takes the server probe first and sets
  // the flag. With only the server library, client walks past client, classic and hotspot to the
  // server entry, which sets the flag. With only jrockit, server finds no server library and stops
  // before the client probes.
  const Case cases[] = {
      {{kClient}, kJvmClient, kClient, false},
      {{kClient}, kJvmFavorServer, kClient, false},
      {{kClient}, kJvmServer, u"", false},
      {{kClient, kServer}, kJvmClient, kClient, false},
      {{kClient, kServer}, kJvmServer, kServer, true},
      {{kClient, kServer}, kJvmFavorServer, kServer, true},
      {{kServer}, kJvmClient, kServer, true},
      {{kJrockit}, kJvmClient, kJrockit, false},
      {{kJrockit}, kJvmFavorServer, kJrockit, false},
      {{kJrockit}, kJvmServer, u"", false},
      {{kClassic, kHotspot, kServer, kJrockit}, kJvmClient, kClassic, false},
      {{kHotspot, kServer, kJrockit}, kJvmClient, kHotspot, false},
      {{kServer, kJrockit}, kJvmClient, kServer, true},
      {{kHotspot, kJrockit}, kJvmFavorServer, kHotspot, false},
      // Any other number behaves as client.
      {{kClient, kServer}, 7, kClient, false},
      {{kServer, kJrockit}, -1, kServer, true},
      {{}, kJvmClient, u"", false},
      {{}, kJvmServer, u"", false},
      {{}, kJvmFavorServer, u"", false},
  };
  for (const Case& c : cases) {
    ScratchFolder tree;
    ASSERT_TRUE(tree.ok());
    // findJvmLibrary does not look for java.dll; it is written only so each tree is a real home.
    tree.write(u"bin\\java.dll");
    for (TextView library : c.libraries) tree.write(library);
    // When nothing is found, the flag keeps whatever it held before.
    for (bool before : {false, true}) {
      // The case's index is its pointer's distance from the start of the table.
      SCOPED_TRACE(testing::Message() << "case " << (&c - cases) << ", flag before " << before);
      bool server = before;
      Text found = findJvmLibrary(tree.root(), c.type, server);
      if (c.expected.empty()) {
        EXPECT_EQ(found, u"");
        EXPECT_EQ(server, before);
      } else {
        EXPECT_EQ(found, tree.root() + Text(c.expected));
        EXPECT_EQ(server, c.server);
      }
    }
  }
}

TEST(FindJvmLibrary, AppendsNamesWithoutASeparator) {
  ScratchFolder tree;
  ASSERT_TRUE(tree.ok());
  tree.write(u"jre\\bin\\client\\jvm.dll");
  bool server = true;
  // "jre" + "bin\client\jvm.dll" names "jrebin\client\jvm.dll", which is absent, so nothing is
  // found and the flag set to true beforehand stays true.
  EXPECT_EQ(findJvmLibrary(tree.root() + u"jre", kJvmClient, server), u"");
  EXPECT_TRUE(server);
  EXPECT_EQ(findJvmLibrary(tree.root() + u"jre\\", kJvmClient, server),
            tree.root() + u"jre\\bin\\client\\jvm.dll");
  EXPECT_FALSE(server);
}

TEST(ImageMachine, ReadsTheMachineFromThePeHeaders) {
  // peImage puts the NT headers at 0x80 by default: byte 0x80 + 3 is the signature's last byte.
  // Its third argument is the file's length.
  std::vector<uint8_t> x86 = peImage(kMachineX86);
  std::vector<uint8_t> noMz = x86;
  noMz[0] = 'N';
  std::vector<uint8_t> badSignature = x86;
  badSignature[0x80 + 3] = 1;  // PE\0\1
  std::vector<uint8_t> dosOnly = x86;
  dosOnly.resize(0x40);
  const std::string text = "MZ is how this text starts, but it is only text.\r\n";

  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    uint16_t machine;  // 0: no image
  };
  // Worked bounds: the offset field needs 0x3C + 4 = 0x40 bytes, so 0x3E bytes fail. A 0x40-byte
  // DOS header alone fails because the 24 bytes of signature and file header at 0x80 are past the
  // end. A file ending at 0x80 + 23 fails and one ending at 0x80 + 24 succeeds. The offset is read
  // unsigned, so 0xFFFFFFF0 is just an offset past the end.
  const Case cases[] = {
      {"x86 image", x86, kMachineX86},
      {"x86 image with NT headers right after the DOS header", peImage(kMachineX86, 0x40),
       kMachineX86},
      {"x64 image", peImage(kMachineX64), kMachineX64},
      {"ARM64 image", peImage(kMachineArm64), kMachineArm64},
      {"ARM image", peImage(0x01C4), 0x01C4},
      {"text file", std::vector<uint8_t>(text.begin(), text.end()), 0},
      {"empty file", {}, 0},
      {"MZ alone", {'M', 'Z'}, 0},
      {"DOS header cut before its NT header offset", {x86.begin(), x86.begin() + 0x3E}, 0},
      {"DOS header alone", dosOnly, 0},
      {"no MZ", noMz, 0},
      {"wrong PE signature", badSignature, 0},
      {"NT headers cut after the machine field", peImage(kMachineX86, 0x80, 0x80 + 6), 0},
      {"NT headers cut inside the file header", peImage(kMachineX86, 0x80, 0x80 + 23), 0},
      {"file header complete", peImage(kMachineX86, 0x80, 0x80 + 24), kMachineX86},
      {"NT header offset past the end", peImage(kMachineX86, 0x100000, 0x200), 0},
      {"negative NT header offset", peImage(kMachineX86, 0xFFFFFFF0u, 0x200), 0},
      {"NT header offset at the largest 32-bit value", peImage(kMachineX86, 0xFFFFFFFFu, 0x200),
       0},
  };
  ScratchFolder tree;
  ASSERT_TRUE(tree.ok());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(imageMachine(tree.write(u"jvm.dll", c.bytes)), c.machine);
  }
  // A missing file, a folder and an empty path all read as no image.
  EXPECT_EQ(imageMachine(tree.root() + u"missing.dll"), 0);
  EXPECT_EQ(imageMachine(tree.makeFolder(u"folder.dll")), 0);
  EXPECT_EQ(imageMachine(u""), 0);
}

// Only x64 and x86 libraries are ever loaded; one whose header cannot be read is left to the
// loader, as before the machine was looked at.
TEST(ImageMachine, NamesWhatCannotBeLoaded) {
  struct Case {
    uint16_t machine;
    bool loadable;
    TextView name;
  };
  // Machine 0 is loadable but has no name of its own, so it is printed as four hex digits,
  // "machine 0x0000", as any unlisted machine is.
  const Case cases[] = {
      {kMachineX64, true, u"x64"},      {kMachineX86, true, u"x86"},
      {0, true, u"machine 0x0000"},     {kMachineArm64, false, u"ARM64"},
      {0x01C4, false, u"ARM"},          {0x0200, false, u"IA-64"},
      {0x5064, false, u"machine 0x5064"}, {0xFFFF, false, u"machine 0xFFFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.machine);
    EXPECT_EQ(isLoadableMachine(c.machine), c.loadable);
    EXPECT_EQ(machineName(c.machine), c.name);
  }
}

}  // namespace
}  // namespace koru
