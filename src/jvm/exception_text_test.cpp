/*
 * Checks how a rendered stack trace is cut down for a message. shownStackTrace keeps at most
 * twenty lines and ends each with \n, whatever its end was before, including a last line that had
 * none. It adds a line "..." when more lines follow. firstStackTraceLine gives the text before the
 * first line end.
 */
#include "jvm/exception_text.h"

#include <gtest/gtest.h>

namespace koru {
namespace {

Text numberedLines(int count, TextView end) {
  Text text;
  for (int i = 1; i <= count; ++i) {
    text += u"line " + decimalText(int64_t{i});
    text += end;
  }
  return text;
}

TEST(ShownStackTrace, KeepsTheFirstTwentyLinesAndMarksTheCut) {
  struct Case {
    const char* what;
    Text text;
    Text shown;
  };
  const Case cases[] = {
      {"Windows line ends become \\n", u"java.lang.IllegalStateException: boom\r\n\tat Main.main(Main.java)\r\n",
       u"java.lang.IllegalStateException: boom\n\tat Main.main(Main.java)\n"},
      {"a last line without its end", u"java.lang.Error\n\tat A.b", u"java.lang.Error\n\tat A.b\n"},
      {"twenty lines are shown whole", numberedLines(20, u"\r\n"), numberedLines(20, u"\n")},
      {"the twenty-first becomes ...", numberedLines(21, u"\r\n"), numberedLines(20, u"\n") + u"...\n"},
      {"a long trace", numberedLines(300, u"\n"), numberedLines(20, u"\n") + u"...\n"},
      {"nothing", u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(shownStackTrace(c.text), c.shown);
  }
}

TEST(FirstStackTraceLine, IsTheExceptionAndItsMessage) {
  EXPECT_EQ(firstStackTraceLine(u"java.lang.IllegalStateException: boom\r\n\tat Main.main(Main.java)\r\n"),
            u"java.lang.IllegalStateException: boom");
  EXPECT_EQ(firstStackTraceLine(u"java.lang.Error"), u"java.lang.Error");
  EXPECT_EQ(firstStackTraceLine(u""), u"");
}

}  // namespace
}  // namespace koru
