// The kernel objects and threads of single-instance mode: the file mapping that holds the shared
// block, the two named mutexes that give turns (one for opening the objects, one for a
// hand-over), the registered hand-over message, the ready event, the first instance's message
// thread with one hand-over thread per second instance, and a second instance's wait for its
// answer.
//
// Turns: every process opens the objects holding the set-up mutex, so a second instance never
// reads a block whose first instance is still filling it in, and the first instance's message
// thread has its queue before any second instance can post to it. A second instance then holds
// the hand-over mutex from writing its arguments until it has its answer (or the first instance
// has ended), so the area holds its arguments, and only its, until its hand-over thread has
// read them.
#include <cstring>
#include <vector>

#include "launcher/java_launcher.h"
#include "launcher/single_instance.h"
#include "support/lock.h"
#include "support/win/unique.h"
#include "support/win/wide.h"
#include "support/win/windows.h"

namespace koru {

// Everything single-instance mode opens, in one owner: each member closes itself, so a set-up
// that fails half-way leaves nothing open behind it.
class SingleInstanceObjects {
 public:
  ~SingleInstanceObjects() {
    // A mutex is released by the thread that holds it: the entry thread, which also ends this.
    if (holdsHandOverTurn) ReleaseMutex(handOverMutex.get());
  }

  SingleInstanceBlock& block() const { return *static_cast<SingleInstanceBlock*>(view.get()); }

  UniqueHandle mapping;
  UniqueView view;
  // The own copies of what the first instance published in the block: any process of the same
  // name may write the block, so nothing but the argument area is read from it later.
  DWORD messageThreadId = 0;
  UINT handOverMessage = 0;

  // Second instance: its turn, and the first instance's process, watched while it waits.
  UniqueHandle handOverMutex;
  bool holdsHandOverTurn = false;
  UniqueHandle firstProcess;
  bool firstEndedBeforeTurn = false;  // before it could hand over

  // First instance: what hand-over threads read and borrow (owned by the launcher, which
  // releases this first).
  const LaunchSettings* settings = nullptr;
  SharedJvm* jvm = nullptr;
  // Set just before main is called, when the JVM and the main class exist; set again by the
  // teardown, so that hand-over threads still waiting for a JVM end.
  UniqueHandle readyEvent;
  UniqueHandle messageThread;
  // Written by the message thread alone while it runs; the teardown takes them after it ended.
  std::vector<UniqueHandle> handOverThreads;
  // The message thread has its queue: set-up waits for it before publishing the thread's id.
  Lock queueLock;
  Condition queueMade;
  bool queueReady = false;  // guarded by queueLock
};

namespace {

// How long the teardown waits for the message thread between two tries to post WM_QUIT, when
// a post is refused because the thread's queue is full.
constexpr DWORD kQuitRetryMs = 10;

// Holds a named mutex from a wait until the end of the scope. Abandoned by a process that ended
// holding it, the mutex is still taken: what it guards is written anew by the next holder.
class MutexTurn {
 public:
  explicit MutexTurn(HANDLE mutex) : mutex_(mutex) {
    DWORD woken = WaitForSingleObject(mutex, INFINITE);
    held_ = woken == WAIT_OBJECT_0 || woken == WAIT_ABANDONED;
  }
  ~MutexTurn() {
    if (held_) ReleaseMutex(mutex_);
  }
  MutexTurn(const MutexTurn&) = delete;
  MutexTurn& operator=(const MutexTurn&) = delete;
  bool held() const { return held_; }

 private:
  HANDLE mutex_;
  bool held_ = false;
};

// What one hand-over thread serves: the second instance's thread that waits for the answer.
struct HandOver {
  SingleInstanceObjects& objects;
  DWORD secondThread;
};

DWORD WINAPI serveSecondInstance(void* parameter) {
  std::unique_ptr<HandOver> handOver(static_cast<HandOver*>(parameter));
  SingleInstanceObjects& objects = handOver->objects;
  WaitForSingleObject(objects.readyEvent.get(), INFINITE);
  // The second instance holds its turn until it has the answer: the area is still its own.
  TextList handed = readArgumentsFromBlock(objects.block());
  DWORD secondThread = handOver->secondThread;
  UINT answerMessage = objects.handOverMessage;
  callSecondaryMain(*objects.jvm, objects.settings->mainClassName, objects.settings->vmProvider, handed,
                    [secondThread, answerMessage](jint answer) {
                      // The int is sign-extended, so that -1 reaches the second instance as -1.
                      PostThreadMessageW(secondThread, answerMessage,
                                         static_cast<WPARAM>(static_cast<intptr_t>(answer)), 0);
                    });
  return 0;
}

void startHandOver(SingleInstanceObjects& objects, DWORD secondThread) {
  // Threads that have ended are let go, so that a long-running first instance keeps no pile.
  std::vector<UniqueHandle>& threads = objects.handOverThreads;
  for (size_t at = threads.size(); at-- > 0;) {
    if (WaitForSingleObject(threads[at].get(), 0) == WAIT_OBJECT_0) threads.erase(threads.begin() + at);
  }
  auto handOver = std::make_unique<HandOver>(HandOver{objects, secondThread});
  UniqueHandle thread(CreateThread(nullptr, 0, serveSecondInstance, handOver.get(), 0, nullptr));
  // Without a thread the second instance gets no answer and waits for the first one's end.
  if (!thread) return;
  static_cast<void>(handOver.release());  // the thread owns it now
  threads.push_back(std::move(thread));
}

DWORD WINAPI instanceMessageLoop(void* parameter) {
  SingleInstanceObjects& objects = *static_cast<SingleInstanceObjects*>(parameter);
  MSG message;
  // The first call of a message function gives the thread its queue.
  PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
  {
    std::lock_guard<Lock> hold(objects.queueLock);
    objects.queueReady = true;
  }
  objects.queueMade.notifyAll();
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (message.message != objects.handOverMessage) continue;
    startHandOver(objects, static_cast<DWORD>(static_cast<uint32_t>(message.wParam)));
  }
  return 0;
}

// Called holding the set-up turn.
bool startFirstInstance(SingleInstanceObjects& objects, const Text& objectName) {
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
      CreateThread(nullptr, 0, instanceMessageLoop, &objects, 0, &objects.messageThreadId));
  if (!objects.messageThread) return false;
  std::lock_guard<Lock> hold(objects.queueLock);
  objects.queueMade.wait(objects.queueLock, [&objects] { return objects.queueReady; });
  block.messageThreadId = objects.messageThreadId;
  return true;
}

// Called holding the set-up turn: the block is complete, and the first instance, when it still
// runs, is opened before it could end unseen.
void readFirstInstance(SingleInstanceObjects& objects) {
  const SingleInstanceBlock& block = objects.block();
  objects.messageThreadId = block.messageThreadId;
  objects.handOverMessage = block.handOverMessage;
  objects.firstProcess.reset(
      OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, block.processId));
}

// Called holding the set-up turn: opens or creates the block, and sets `first` when this
// process created it. False when an object cannot be had.
bool openShared(SingleInstanceObjects& objects, const Text& objectName, const LaunchSettings& settings,
                SharedJvm& jvm, bool& first) {
  objects.mapping.reset(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                           sizeof(SingleInstanceBlock), W(objectName)));
  if (!objects.mapping) return false;
  first = GetLastError() != ERROR_ALREADY_EXISTS;
  objects.view.reset(MapViewOfFile(objects.mapping.get(), FILE_MAP_WRITE, 0, 0, 0));
  if (!objects.view) return false;
  if (!first) {
    readFirstInstance(objects);
    return true;
  }
  objects.settings = &settings;
  objects.jvm = &jvm;
  return startFirstInstance(objects, objectName);
}

// A second instance's turn: waits for the hand-over mutex (or the first instance's end), then
// writes the arguments and posts the hand-over. False when it cannot hand over.
bool handOverToFirstInstance(SingleInstanceObjects& objects, const Text& objectName, const TextList& arguments) {
  // Arguments that do not fit fail at once, whoever else is waiting.
  auto written = std::make_unique<SingleInstanceBlock>();
  if (!writeArgumentsToBlock(arguments, *written)) return false;
  objects.handOverMutex.reset(CreateMutexW(nullptr, FALSE, W(objectName + u"_handover_mutex")));
  if (!objects.handOverMutex) return false;
  HANDLE waits[] = {objects.handOverMutex.get(), objects.firstProcess.get()};
  DWORD woken = WaitForMultipleObjects(objects.firstProcess ? 2 : 1, waits, FALSE, INFINITE);
  if (woken == WAIT_OBJECT_0 + 1) {
    // The first instance ended first: its exit status is the answer.
    objects.firstEndedBeforeTurn = true;
    return true;
  }
  if (woken != WAIT_OBJECT_0 && woken != WAIT_ABANDONED_0) return false;
  objects.holdsHandOverTurn = true;
  std::memcpy(objects.block().argumentArea, written->argumentArea, sizeof written->argumentArea);
  // The answer comes as a thread message: this thread needs its queue before it asks.
  MSG message;
  PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
  // The first instance's queue exists since its set-up: a post fails only when it has ended,
  // and then its exit status is the answer, as for a first instance that ends while the second
  // one waits.
  if (PostThreadMessageW(objects.messageThreadId, objects.handOverMessage, GetCurrentThreadId(), 0)) return true;
  objects.firstEndedBeforeTurn =
      objects.firstProcess && WaitForSingleObject(objects.firstProcess.get(), 0) == WAIT_OBJECT_0;
  return objects.firstEndedBeforeTurn;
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

uint32_t firstInstanceExitCode(HANDLE process) {
  DWORD code = 0;
  if (!GetExitCodeProcess(process, &code)) return kExitFailure;
  return code;
}

}  // namespace

SingleInstance::SingleInstance() = default;

SingleInstance::~SingleInstance() { release(); }

bool SingleInstance::open(const LaunchSettings& settings, SharedJvm& jvm, const TextList& arguments) {
  Text objectName = instanceObjectName();
  UniqueHandle setUpMutex;
  if (!objectName.empty()) setUpMutex.reset(CreateMutexW(nullptr, FALSE, W(objectName + u"_setup_mutex")));
  auto objects = std::make_unique<SingleInstanceObjects>();
  bool opened = false;
  if (setUpMutex) {
    MutexTurn setUpTurn(setUpMutex.get());
    opened = setUpTurn.held() && openShared(*objects, objectName, settings, jvm, first_);
    // Objects that cannot be had leave an ordinary instance, with nothing of them kept open
    // (closed within the turn): a mapping left behind would make every later start a second
    // instance without a first.
    if (!opened) objects.reset();
  }
  if (!opened) {
    active_ = false;
    first_ = false;
    return true;
  }
  objects_ = std::move(objects);
  return first_ || handOverToFirstInstance(*objects_, objectName, arguments);
}

void SingleInstance::signalReady() {
  if (objects_ && objects_->readyEvent) SetEvent(objects_->readyEvent.get());
}

uint32_t SingleInstance::waitForFirstInstance() {
  SingleInstanceObjects& objects = *objects_;
  uint32_t answer = 0;
  if (objects.firstEndedBeforeTurn) return firstInstanceExitCode(objects.firstProcess.get());
  if (objects.firstProcess) {
    HANDLE process = objects.firstProcess.get();
    for (;;) {
      if (takeAnswer(objects.handOverMessage, answer)) break;
      // Wakes for a message posted to this thread or for the first instance's end.
      DWORD woken = MsgWaitForMultipleObjects(1, &process, FALSE, INFINITE, QS_ALLINPUT | QS_ALLPOSTMESSAGE);
      if (woken == WAIT_OBJECT_0) {
        // The first instance has ended; an answer it posted on its way out still counts.
        // Otherwise its exit status is the answer, whatever it is (259 included).
        if (!takeAnswer(objects.handOverMessage, answer)) answer = firstInstanceExitCode(process);
        break;
      }
      if (woken == WAIT_FAILED) {
        answer = kExitFailure;
        break;
      }
    }
  }
  // The answer is read: the next second instance may write the area. (A first instance that
  // could not be opened gives 0 at once.)
  if (objects.holdsHandOverTurn) ReleaseMutex(objects.handOverMutex.get());
  objects.holdsHandOverTurn = false;
  return answer;
}

void SingleInstance::release() {
  if (!objects_) return;
  SingleInstanceObjects& objects = *objects_;
  if (objects.messageThread) {
    // The thread's queue exists since set-up; only a full one refuses WM_QUIT, and the thread
    // empties it.
    while (!PostThreadMessageW(objects.messageThreadId, WM_QUIT, 0, 0) &&
           WaitForSingleObject(objects.messageThread.get(), kQuitRetryMs) == WAIT_TIMEOUT) {
    }
    WaitForSingleObject(objects.messageThread.get(), INFINITE);
    objects.messageThread.reset();
  }
  // No hand-over thread starts now. Those still waiting for the JVM find none: it has been
  // destroyed, or never came.
  if (objects.readyEvent) SetEvent(objects.readyEvent.get());
  for (UniqueHandle& thread : objects.handOverThreads) WaitForSingleObject(thread.get(), INFINITE);
  objects_.reset();
}

}  // namespace koru
