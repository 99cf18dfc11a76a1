/*
 * Checks parseCommandLine against command lines set through the seam. The first token is always
 * dropped, whitespace around the whole line is trimmed, and quoting decides where arguments split.
 */
#include <gtest/gtest.h>

#include "launcher/java_launcher.h"
#include "platform/native_seam.h"

namespace koru {
namespace {

// An unquoted path with a space splits there, so "Files\app.exe" becomes an argument. A quoted
// empty string stays as an empty argument, and an empty line gives none.
TEST(ParseCommandLine, DropsTheProgramNameAndTrimsTheWholeLine) {
  struct Case {
    TextView commandLine;
    TextList arguments;
  };
  const Case cases[] = {
      {u"app.exe a \"b c\" d", {u"a", u"b c", u"d"}},
      {u"app.exe", {}},
      {u"  \t\r\napp.exe -nosplash /nosplash \t\r\n", {u"-nosplash", u"/nosplash"}},
      {u"C:\\Program Files\\app.exe a", {u"Files\\app.exe", u"a"}},
      {u"\"C:\\Program Files\\app.exe\" \"\" x", {u"", u"x"}},
      {u"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(toUtf8(c.commandLine));
    seam::setCommandLine(Text(c.commandLine));
    JavaLauncher launcher;
    launcher.parseCommandLine();
    EXPECT_EQ(launcher.invocation.arguments, c.arguments);
  }
}

}  // namespace
}  // namespace koru
