// The kernel objects and threads of single-instance mode: the file mapping that holds the shared
// block, the registered hand-over message, the ready event, the first instance's message thread
// with one hand-over thread per second instance, and a second instance's wait for its answer.
#include <atomic>
#include <memory>

#include "launcher/java_launcher.h"
#include "launcher/single_instance.h"
#include "support/win/unique.h"
#include "support/win/wide.h"
#include "support/win/windows.h"

namespace koru {

// Everything single-instance mode opens, in one owner: each member closes itself, so a set-up
// that fails half-way leaves nothing open behind it.
class SingleInstanceObjects {
 public:
  SingleInstanceBlock& block() const { return *static_cast<SingleInstanceBlock*>(view.get()); }

  UniqueHandle mapping;
  UniqueView view;
  // First instance: set just before main is called, when the JVM and the main class exist.
  UniqueHandle readyEvent;
  UniqueHandle messageThread;
  // The first instance's own copies of what it published in the block: any process of the
  // same name may write the block, so the message thread and the teardown never trust it.
  DWORD messageThreadId = 0;
  UINT handOverMessage = 0;
  // Hand-over threads started and not yet ended. While any runs, the teardown leaves these
  // objects to the end of the process instead of pulling them from under it.
  std::atomic<int> runningHandOvers{0};
};

void SingleInstanceObjectsDeleter::operator()(SingleInstanceObjects* objects) const { delete objects; }

namespace {

// How long a second instance keeps trying to post its hand-over: the first instance may be
// between creating the block and giving its message thread a queue.
constexpr int kHandOverAttempts = 50;
constexpr DWORD kHandOverRetryMs = 20;
// How often the teardown asks the message thread to end, until it has: the thread may not have
// its queue yet when the first WM_QUIT is posted.
constexpr DWORD kQuitRetryMs = 10;

// What one hand-over thread serves: the second instance's thread that waits for the answer.
struct HandOver {
  JavaLauncher& launcher;
  SingleInstanceObjects& objects;
  DWORD secondThread;
};

DWORD WINAPI serveSecondInstance(void* parameter) {
  std::unique_ptr<HandOver> handOver(static_cast<HandOver*>(parameter));
  SingleInstanceObjects& objects = handOver->objects;
  WaitForSingleObject(objects.readyEvent.get(), INFINITE);
  // The arguments are read when served, which may be long after the message came.
  TextList handed = readArgumentsFromBlock(objects.block());
  DWORD secondThread = handOver->secondThread;
  UINT answerMessage = objects.handOverMessage;
  callSecondaryMain(handOver->launcher, handed, [secondThread, answerMessage](jint answer) {
    // The int is sign-extended, so that -1 reaches the second instance as -1.
    PostThreadMessageW(secondThread, answerMessage, static_cast<WPARAM>(static_cast<intptr_t>(answer)), 0);
  });
  --objects.runningHandOvers;
  return 0;
}

DWORD WINAPI instanceMessageLoop(void* parameter) {
  JavaLauncher& launcher = *static_cast<JavaLauncher*>(parameter);
  SingleInstanceObjects& objects = *launcher.instanceObjects;
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (message.message != objects.handOverMessage) continue;
    ++objects.runningHandOvers;
    auto handOver = std::make_unique<HandOver>(
        HandOver{launcher, objects, static_cast<DWORD>(static_cast<uint32_t>(message.wParam))});
    // The hand-over thread owns its context; its handle is not kept.
    UniqueHandle thread(CreateThread(nullptr, 0, serveSecondInstance, handOver.get(), 0, nullptr));
    if (thread) {
      static_cast<void>(handOver.release());
    } else {
      --objects.runningHandOvers;
    }
  }
  return 0;
}

bool startFirstInstance(JavaLauncher& launcher, const Text& objectName) {
  SingleInstanceObjects& objects = *launcher.instanceObjects;
  // Without the ready event a hand-over thread could not know when the JVM exists, so the
  // process runs as an ordinary instance, as it does without the other objects.
  objects.readyEvent.reset(CreateEventW(nullptr, TRUE, FALSE, W(objectName + u"_upr_evt")));
  if (!objects.readyEvent) return false;
  objects.handOverMessage = RegisterWindowMessageW(W(objectName));
  if (objects.handOverMessage == 0) return false;
  SingleInstanceBlock& block = objects.block();
  block.handOverMessage = objects.handOverMessage;
  block.processId = GetCurrentProcessId();
  objects.messageThread.reset(
      CreateThread(nullptr, 0, instanceMessageLoop, &launcher, 0, &objects.messageThreadId));
  if (!objects.messageThread) return false;
  block.messageThreadId = objects.messageThreadId;
  return true;
}

bool handOverToFirstInstance(JavaLauncher& launcher) {
  SingleInstanceBlock& block = launcher.instanceObjects->block();
  if (!writeArgumentsToBlock(launcher.arguments, block)) return false;
  // The answer comes as a thread message: this thread needs its queue before it asks.
  MSG message;
  PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
  for (int attempt = 1;; ++attempt) {
    if (PostThreadMessageW(block.messageThreadId, block.handOverMessage, GetCurrentThreadId(), 0)) {
      return true;
    }
    if (attempt == kHandOverAttempts) return false;
    Sleep(kHandOverRetryMs);
  }
}

// Takes the queued thread messages; true with the answer once the hand-over message is among
// them. Other messages are dropped.
bool takeAnswer(UINT handOverMessage, uint32_t& answer) {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == handOverMessage) {
      answer = static_cast<uint32_t>(message.wParam);
      return true;
    }
  }
  return false;
}

}  // namespace

bool openSharedInstance(JavaLauncher& launcher) {
  Text objectName = instanceObjectName();
  // Objects that cannot be had leave an ordinary instance, with nothing of them kept open: a
  // mapping left behind would make every later start a second instance without a first.
  auto objects = std::make_unique<SingleInstanceObjects>();
  if (!objectName.empty()) {
    objects->mapping.reset(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                              sizeof(SingleInstanceBlock), W(objectName)));
  }
  if (!objects->mapping) {
    launcher.singleInstance = false;
    return true;
  }
  launcher.firstInstance = GetLastError() != ERROR_ALREADY_EXISTS;
  objects->view.reset(MapViewOfFile(objects->mapping.get(), FILE_MAP_WRITE, 0, 0, 0));
  if (!objects->view) {
    launcher.singleInstance = false;
    launcher.firstInstance = false;
    return true;
  }
  launcher.instanceObjects.reset(objects.release());
  if (launcher.firstInstance) {
    if (!startFirstInstance(launcher, objectName)) {
      launcher.instanceObjects.reset();
      launcher.singleInstance = false;
      launcher.firstInstance = false;
    }
    return true;
  }
  return handOverToFirstInstance(launcher);
}

void signalInstanceReady(JavaLauncher& launcher) {
  if (launcher.instanceObjects && launcher.instanceObjects->readyEvent) {
    SetEvent(launcher.instanceObjects->readyEvent.get());
  }
}

uint32_t waitForFirstInstance(JavaLauncher& launcher) {
  const SingleInstanceBlock& block = launcher.instanceObjects->block();
  UINT handOverMessage = block.handOverMessage;
  UniqueHandle first(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, block.processId));
  if (!first) return 0;
  HANDLE process = first.get();
  uint32_t answer = 0;
  for (;;) {
    if (takeAnswer(handOverMessage, answer)) return answer;
    // Wakes for a message posted to this thread or for the first instance's end.
    DWORD woken = MsgWaitForMultipleObjects(1, &process, FALSE, INFINITE, QS_ALLINPUT | QS_ALLPOSTMESSAGE);
    if (woken == WAIT_OBJECT_0) break;
    if (woken == WAIT_FAILED) return kExitFailure;
  }
  // The first instance has ended; an answer it posted on its way out still counts. Otherwise
  // its exit status is the answer, whatever it is (259 included).
  if (takeAnswer(handOverMessage, answer)) return answer;
  DWORD code = 0;
  if (!GetExitCodeProcess(process, &code)) return kExitFailure;
  return code;
}

void releaseSingleInstance(JavaLauncher& launcher) {
  SingleInstanceObjects* objects = launcher.instanceObjects.get();
  if (objects == nullptr) return;
  if (objects->messageThread) {
    do {
      PostThreadMessageW(objects->messageThreadId, WM_QUIT, 0, 0);
    } while (WaitForSingleObject(objects->messageThread.get(), kQuitRetryMs) == WAIT_TIMEOUT);
    objects->messageThread.reset();
  }
  // No new hand-over thread starts now; one still running keeps what it reads, and the objects
  // end with the process.
  if (objects->runningHandOvers != 0) {
    static_cast<void>(launcher.instanceObjects.release());
    return;
  }
  launcher.instanceObjects.reset();
}

}  // namespace koru
