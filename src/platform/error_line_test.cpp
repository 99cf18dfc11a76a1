/*
 * Tests the error line written to standard output and the decision to show an error box, through
 * the seam: each test captures stdout around reportError, sets the box context and module path the
 * seam reports, and reads back the boxes the seam recorded in place of real ones. The fixture
 * starts each test as a GUI launcher a user can see and afterwards restores the console context
 * and module path the other tests rely on.
 */
#include "platform/error_line.h"

#include <gtest/gtest.h>

#include "platform/native_seam.h"
#include "support/messages.h"

namespace koru {
namespace {

TEST(ReportError, WritesOneLineWithATrailingBlank) {
  testing::internal::CaptureStdout();
  // This message already ends in a line end, so the blank and the line end that reportError adds
  // follow it on a line of their own.
  reportError(loadMessage(210));
  reportError(loadMessage(216));
  // An empty message still gives a line: "Error:", then the blank after the message, then the
  // added blank and line end.
  reportError(u"");
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Error: Main class was not specified in INI file. \n"
            "Error: No main method found in specified class.\n \n"
            "Error:  \n");
}

// GUI subsystem, session 1 (not 0) and the visible-station flag set: all three conditions of
// errorBoxCanBeSeen hold.
const ErrorBoxContext kGuiLauncherSeen{kGuiSubsystem, 1, kVisibleStation};

class ErrorBoxes : public ::testing::Test {
 protected:
  void SetUp() override { seam::setErrorBoxContext(kGuiLauncherSeen); }
  void TearDown() override {
    seam::setErrorBoxContext(seam::kConsoleLauncherContext);
    seam::setModulePath(u"\\opt\\koru\\koru.exe");
  }
};

TEST_F(ErrorBoxes, OnlyTheGuiLauncherShowsOneAndOnlyWhereAUserCanSeeIt) {
  struct Case {
    const char* what;
    ErrorBoxContext context;
    bool shown;
  };
  // Each case other than the first two changes one input away from a seen box; for the flags, only
  // the visible bit decides, whatever the other bits hold.
  const Case cases[] = {
      {"GUI launcher, user's session, visible station", kGuiLauncherSeen, true},
      {"any session but 0", {kGuiSubsystem, 7, kVisibleStation}, true},
      {"other station flags beside the visible one", {kGuiSubsystem, 1, 0xFFFFFFFFu}, true},
      {"console launcher", seam::kConsoleLauncherContext, false},
      {"subsystem not read", {0, 1, kVisibleStation}, false},
      {"session 0, where services run", {kGuiSubsystem, 0, kVisibleStation}, false},
      {"session not read", {kGuiSubsystem, std::nullopt, kVisibleStation}, false},
      {"station not on a screen", {kGuiSubsystem, 1, 0}, false},
      {"every station flag but the visible one", {kGuiSubsystem, 1, ~kVisibleStation}, false},
      {"station flags not read", {kGuiSubsystem, 1, std::nullopt}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(errorBoxCanBeSeen(c.context), c.shown);
    // The line goes out either way; the box only where the decision says so.
    seam::setErrorBoxContext(c.context);
    testing::internal::CaptureStdout();
    reportError(loadMessage(210));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error: Main class was not specified in INI file. \n");
    EXPECT_EQ(seam::errorBoxes().size(), c.shown ? 1u : 0u);
  }
}

TEST_F(ErrorBoxes, TheGuiLauncherShowsTheLineInABoxTitledWithItsName) {
  seam::setModulePath(u"C:\\Program Files\\My App\\MyApp.exe");
  testing::internal::CaptureStdout();
  reportError(loadMessage(210));
  // The formatted message has an inner line end and a closing one: the line keeps both, while the
  // box drops only the closing one.
  reportError(formatMessage(203, {loadMessage(213), loadMessage(228)}));
  reportError(u"");
  // The line still goes to standard output, word for word.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Error: Main class was not specified in INI file. \n"
            "Error: JNI exception: failed to create the Java VM\nReason: not enough memory.\n \n"
            "Error:  \n");
  const auto& boxes = seam::errorBoxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].title, u"MyApp.exe");
  EXPECT_EQ(boxes[0].message, u"Main class was not specified in INI file.");
  // Only the line end that closes the message goes; the one between its lines stays.
  EXPECT_EQ(boxes[1].message, u"JNI exception: failed to create the Java VM\nReason: not enough memory.");
  EXPECT_EQ(boxes[2].message, u"");
}

TEST_F(ErrorBoxes, WithoutItsOwnPathTheBoxHasNoTitle) {
  // With an empty module path the box is titled with an empty text.
  seam::setModulePath(u"");
  testing::internal::CaptureStdout();
  reportError(loadMessage(208));
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(seam::errorBoxes().size(), 1u);
  EXPECT_EQ(seam::errorBoxes()[0].title, u"");
  EXPECT_EQ(seam::errorBoxes()[0].message, u"failed to get the module path");
}

}  // namespace
}  // namespace koru
