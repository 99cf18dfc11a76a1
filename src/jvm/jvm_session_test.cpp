#include "jvm/jvm_session.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace koru {
namespace {

// A JVM that counts what threads do with it. DestroyJavaVM can be held at its wait for the
// program's threads, and any attach after destroy() has returned is counted as a fault.
struct FakeJvm {
  std::atomic<int> attaches{0};
  std::atomic<int> detaches{0};
  std::atomic<int> destroys{0};
  std::atomic<int> attachesAfterDestroy{0};
  std::atomic<bool> destroyReturned{false};  // set by the test once destroy() is back
  // DestroyJavaVM waits here until released.
  std::mutex lock;
  std::condition_variable changed;
  bool inDestroy = false;
  bool releaseDestroy = true;
};

FakeJvm* fake = nullptr;

jthrowable JNICALL noException(JNIEnv*) { return nullptr; }

JNINativeInterface_ makeNativeInterface() {
  JNINativeInterface_ functions{};
  functions.ExceptionOccurred = noException;
  return functions;
}
JNINativeInterface_ nativeInterface = makeNativeInterface();
JNIEnv threadEnv{&nativeInterface};

jint JNICALL attach(JavaVM*, void** env, void*) {
  if (fake->destroyReturned) ++fake->attachesAfterDestroy;
  ++fake->attaches;
  *env = &threadEnv;
  return JNI_OK;
}

jint JNICALL detach(JavaVM*) {
  ++fake->detaches;
  return JNI_OK;
}

jint JNICALL destroyVm(JavaVM*) {
  ++fake->destroys;
  std::unique_lock<std::mutex> hold(fake->lock);
  fake->inDestroy = true;
  fake->changed.notify_all();
  fake->changed.wait(hold, [] { return fake->releaseDestroy; });
  return JNI_OK;
}

JNIInvokeInterface_ makeInvokeInterface() {
  JNIInvokeInterface_ functions{};
  functions.AttachCurrentThread = attach;
  functions.DetachCurrentThread = detach;
  functions.DestroyJavaVM = destroyVm;
  return functions;
}
JNIInvokeInterface_ invokeInterface = makeInvokeInterface();
JavaVM fakeVm{&invokeInterface};

class SharedJvmTest : public ::testing::Test {
 protected:
  void SetUp() override { fake = &state_; }
  void TearDown() override { fake = nullptr; }
  FakeJvm state_;
};

TEST_F(SharedJvmTest, LendsOnlyWhileTheJvmExistsAndDestroysItOnce) {
  SharedJvm jvm;
  int worked = 0;
  auto work = [&worked](JNIEnv* env) { worked += env == &threadEnv ? 1 : 100; };
  EXPECT_FALSE(jvm.runAttached(false, work));  // not created yet
  jvm.destroy();                               // nothing to destroy
  EXPECT_EQ(state_.destroys, 0);

  jvm.publish(&fakeVm);
  EXPECT_EQ(jvm.get(), &fakeVm);
  EXPECT_TRUE(jvm.runAttached(false, work));
  EXPECT_TRUE(jvm.runAttached(true, work));  // IBM runtimes: the thread stays attached
  EXPECT_EQ(worked, 2);
  EXPECT_EQ(state_.attaches, 2);
  EXPECT_EQ(state_.detaches, 1);

  jvm.destroy();
  jvm.destroy();
  EXPECT_EQ(state_.destroys, 1);
  EXPECT_EQ(jvm.get(), nullptr);
  EXPECT_FALSE(jvm.runAttached(false, work));
  EXPECT_EQ(worked, 2);
  EXPECT_EQ(state_.attaches, 2);
}

TEST_F(SharedJvmTest, BorrowerIsLetInWhileDestroyWaitsForTheProgram) {
  // A program's last window keeps DestroyJavaVM waiting; a second instance or a stop request
  // that comes meanwhile still reaches the program, and the JVM counts it among its threads.
  SharedJvm jvm;
  jvm.publish(&fakeVm);
  state_.releaseDestroy = false;
  std::thread teardown([&jvm] { jvm.destroy(); });
  {
    std::unique_lock<std::mutex> hold(state_.lock);
    state_.changed.wait(hold, [this] { return state_.inDestroy; });
  }
  bool worked = false;
  EXPECT_TRUE(jvm.runAttached(false, [&worked](JNIEnv*) { worked = true; }));
  EXPECT_TRUE(worked);
  {
    std::lock_guard<std::mutex> hold(state_.lock);
    state_.releaseDestroy = true;
  }
  state_.changed.notify_all();
  teardown.join();
  EXPECT_FALSE(jvm.runAttached(false, [](JNIEnv*) { ADD_FAILURE() << "work after destroy"; }));
}

TEST_F(SharedJvmTest, NoThreadAttachesOnceDestroyHasReturned) {
  // Borrowers and the teardown start together, round after round; whoever wins, no attach may
  // follow the end of destroy, and every borrower that got in was detached again.
  constexpr int kRounds = 100;
  constexpr int kBorrowers = 6;
  for (int round = 0; round < kRounds; ++round) {
    SharedJvm jvm;
    jvm.publish(&fakeVm);
    state_.destroyReturned = false;
    std::atomic<int> waiting{kBorrowers + 1};
    auto startTogether = [&waiting] {
      --waiting;
      while (waiting.load() > 0) std::this_thread::yield();
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < kBorrowers; ++i) {
      threads.emplace_back([&] {
        startTogether();
        static_cast<void>(jvm.runAttached(false, [](JNIEnv*) {}));
      });
    }
    threads.emplace_back([&] {
      startTogether();
      jvm.destroy();
      state_.destroyReturned = true;
    });
    for (std::thread& thread : threads) thread.join();
    ASSERT_EQ(state_.attachesAfterDestroy, 0) << "round " << round;
    ASSERT_EQ(state_.destroys, round + 1);
    ASSERT_EQ(state_.attaches, state_.detaches);
  }
}

}  // namespace
}  // namespace koru
