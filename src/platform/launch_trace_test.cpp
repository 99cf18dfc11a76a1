#include "platform/launch_trace.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "platform/native_seam.h"
#include "platform/scratch_folder_test.h"
#include "support/version.h"

namespace koru {
namespace {

std::string readNative(const Text& path) {
  std::ifstream in(seam::nativePath(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The lines of a trace, each without its "[koru N ms] " prefix, which every one must carry.
std::vector<std::string> traceLines(const std::string& text) {
  static const std::regex line("\\[koru [0-9]+ ms\\] ([^\r\n]*)\r\n");
  std::vector<std::string> lines;
  size_t matched = 0;
  for (std::sregex_iterator at(text.begin(), text.end(), line), end; at != end; ++at) {
    // Each match must begin where the previous one ended, so any text before the first line or
    // between two lines is reported instead of being skipped by the iterator.
    EXPECT_EQ(static_cast<size_t>(at->position()), matched) << "not a trace line: " << text.substr(matched);
    matched = static_cast<size_t>(at->position() + at->length());
    lines.push_back((*at)[1]);
  }
  // The last match must reach the end of the text, which catches a final line without its CR LF.
  EXPECT_EQ(matched, text.size()) << "not a trace line: " << text.substr(matched);
  return lines;
}

TEST(LaunchTrace, AFileGetsTheVersionTheExecutableAndEveryLineAppended) {
  ScratchFolder folder("trace");
  ASSERT_TRUE(folder.ok());
  // The file already holds the 12 bytes of "earlier run\n", so the test can see that start
  // appends; substr(12) below skips those bytes.
  Text file = folder.write(u"koru.log", std::string_view("earlier run\n"));
  {
    LaunchTrace trace;
    trace.start(file);
    ASSERT_TRUE(trace.on());
    trace.line({u"setting ", u"[A] K=", Text(u"caf\u00e9 \u65e5"), u" (from INI)"});
    trace.line({u"JVM option: ", "-Dx=1", u", stack ", uint64_t{1048576}, u", status ", int32_t{-1}});
    // A value over several lines stays on one trace line.
    trace.line({u"error line: ", u"JNI exception: failed\nReason: unknown.\n"});
    // The first end call passes a null reason and so uses this noted ending; the second passes its
    // own reason, which takes its place.
    trace.noteEnding(u"an error line");
    trace.end(-1, nullptr);
    trace.end(3, u"System.exit");
  }
  std::string text = readNative(file);
  ASSERT_EQ(text.rfind("earlier run\n", 0), 0u) << "the file is appended to";
  std::vector<std::string> expected = {
      "koru " KORU_VERSION_TEXT,
      "executable: \\opt\\koru\\koru.exe",
      "setting [A] K=caf\xC3\xA9 \xE6\x97\xA5 (from INI)",
      "JVM option: -Dx=1, stack 1048576, status -1",
      "error line: JNI exception: failed | Reason: unknown.",
      "end: exit status -1, an error line",
      "end: exit status 3, System.exit",
  };
  EXPECT_EQ(traceLines(text.substr(12)), expected);
}

TEST(LaunchTrace, WithoutATargetOrAnOutputItStaysOffAndWritesNothing) {
  ScratchFolder folder("trace");
  ASSERT_TRUE(folder.ok());
  // An empty target, a file in a missing folder and a folder each leave the trace off, and the
  // line and end calls that follow must then write nothing.
  for (const Text& target : {Text(), folder.path(u"missing\\koru.log"), folder.folder()}) {
    SCOPED_TRACE(toUtf8(target));
    LaunchTrace trace;
    trace.start(target);
    EXPECT_FALSE(trace.on());
    trace.line({u"nothing"});
    trace.end(0, nullptr);
  }
  // A failed open must not create the missing folder.
  EXPECT_FALSE(folder.exists(u"missing"));
}

TEST(LaunchTrace, OneGoesToStandardError) {
  testing::internal::CaptureStderr();
  {
    LaunchTrace trace;
    trace.start(u"1");
    trace.line({u"main class: ", u"Main"});
    trace.end(0, u"main returned");
  }
  std::vector<std::string> expected = {"koru " KORU_VERSION_TEXT, "executable: \\opt\\koru\\koru.exe",
                                       "main class: Main", "end: exit status 0, main returned"};
  EXPECT_EQ(traceLines(testing::internal::GetCapturedStderr()), expected);
}

TEST(LaunchTrace, TheProcessTraceIsOffWithoutKoruLog) {
  // The unit tests run without KORU_LOG: the lines of the code under test go nowhere.
  ASSERT_EQ(std::getenv("KORU_LOG"), nullptr);
  startLaunchTrace();
  EXPECT_FALSE(tracing());
}

}  // namespace
}  // namespace koru
