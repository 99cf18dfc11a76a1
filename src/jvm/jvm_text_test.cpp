/*
 * Checks path and parameter conversion against a seam that fixes the JVM code page and the short
 * names the system reports. The fixture switches to Latin-1 with short forms for three paths, then
 * puts UTF-8 back, which the fixture-less JvmTextUtf8 test depends on since it sets no code page.
 */
#include "jvm/jvm_text.h"

#include <gtest/gtest.h>

#include "platform/native_seam.h"

namespace koru {
namespace {

// A single-byte code page (Latin-1 here) with short names given for some folders.
class JvmTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    seam::setJvmCodePage(seam::JvmCodePage::latin1);
    seam::setShortPathName(u"C:\\Users\\\u0141ukasz", u"C:\\Users\\_UKASZ~1");
    // A folder and its subfolder both have short forms, so the cases can show that the deeper one
    // wins.
    seam::setShortPathName(u"C:\\Users\\\u0141ukasz\\\u0416\u4E2D", u"C:\\Users\\_UKASZ~1\\__~1");
    seam::setShortPathName(u"C:\\\u4E2D\\app.jar", u"C:\\_~1\\app.jar");
  }
  void TearDown() override {
    seam::setJvmCodePage(seam::JvmCodePage::utf8);
    seam::setShortPathName(u"", u"");
  }
};

TEST_F(JvmTextTest, GivesPathsAsWrittenOrInTheirShortFormOrNot) {
  struct Case {
    const char* what;
    TextView path;
    bool given;
    TextView usable;
  };
  // The file-below-a-folder case fails although C:\Users\Łukasz has a short form: the remaining
  // Ж.log is still outside Latin-1, and the search stops there.
  const Case cases[] = {
      {"in the code page", u"C:\\Caf\u00E9\\app.jar", true, u"C:\\Caf\u00E9\\app.jar"},
      {"the whole path has a short form", u"C:\\\u4E2D\\app.jar", true, u"C:\\_~1\\app.jar"},
      {"the deepest folder with one", u"C:\\Users\\\u0141ukasz\\\u0416\u4E2D\\out.log", true,
       u"C:\\Users\\_UKASZ~1\\__~1\\out.log"},
      {"a leading folder with one, the rest in the code page", u"C:\\Users\\\u0141ukasz\\logs\\new\\out.log",
       true, u"C:\\Users\\_UKASZ~1\\logs\\new\\out.log"},
      {"a file not in the code page below a folder with one", u"C:\\Users\\\u0141ukasz\\\u0416.log", false,
       u""},
      {"no short form anywhere", u"D:\\\u0416\\app.jar", false, u""},
      {"a surrogate pair without one", u"C:\\\U0001F600\\app.jar", false, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Seeded so that each failing case also shows usable is left untouched.
    Text usable = u"untouched";
    EXPECT_EQ(pathForJvm(c.path, usable), c.given);
    EXPECT_EQ(usable, c.given ? Text(c.usable) : Text(u"untouched"));
  }
}

TEST_F(JvmTextTest, ListsKeepTheirShapeAndNameThePieceThatCannotBeGiven) {
  Text usable;
  testing::internal::CaptureStdout();
  // Four pieces, two of them empty; each keeps its place, and only the first needs a short form.
  EXPECT_TRUE(pathListForJvm(u"C:\\\u4E2D\\app.jar;;C:\\a.jar;", usable));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(usable, u"C:\\_~1\\app.jar;;C:\\a.jar;");

  testing::internal::CaptureStdout();
  // C:\a.jar passes, then the D: piece has no short form, so the error line names it.
  EXPECT_FALSE(pathListForJvm(u"C:\\a.jar;D:\\\u0416\\b.jar", usable));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Error: The path D:\\\xD0\x96\\b.jar cannot be given to Java in this system's code page; "
            "install the application in a folder whose name uses only letters of that code page, or enable "
            "short (8.3) names. \n");

  // Folders koru does not add itself are left out rather than stopping the launch.
  EXPECT_EQ(passablePathList(u"C:\\w;D:\\\u0416;;C:\\\u4E2D\\app.jar"), u"C:\\w;C:\\_~1\\app.jar");

  NarrowText narrow;
  testing::internal::CaptureStdout();
  // Ł lies outside Latin-1, so the parameter is refused; é lies inside and becomes a single byte.
  EXPECT_FALSE(vmParameterForJvm(u"-Dname=\u0141ukasz", narrow));
  std::string line = testing::internal::GetCapturedStdout();
  EXPECT_NE(line.find("The Virtual Machine Parameter -Dname="), std::string::npos) << line;
  EXPECT_TRUE(vmParameterForJvm(u"-Dname=Caf\u00E9", narrow));
  EXPECT_EQ(narrow.view(), "-Dname=Caf\xE9");
}

TEST(JvmTextUtf8, EveryWholeCharacterPassesAndALoneSurrogateDoesNot) {
  Text usable;
  const Text path = u"C:\\\u0141ukasz \u0416\u4E2D \U0001F600\\app.jar";
  ASSERT_TRUE(pathForJvm(path, usable));
  EXPECT_EQ(usable, path);
  NarrowText narrow;
  ASSERT_TRUE(vmParameterForJvm(u"-Dp=\U0001F600", narrow));
  EXPECT_EQ(narrow.view(), "-Dp=\xF0\x9F\x98\x80");
  testing::internal::CaptureStdout();
  // A high surrogate with no partner is not a whole character, so even UTF-8 cannot take it and an
  // error line is printed.
  EXPECT_FALSE(vmParameterForJvm(Text(u"-Dp=") + char16_t(0xD83D), narrow));
  EXPECT_NE(testing::internal::GetCapturedStdout(), "");
}

}  // namespace
}  // namespace koru
