#include "jvm/exception_text.h"

#include "jvm/jni_util.h"
#include "platform/error_line.h"
#include "platform/launch_trace.h"
#include "platform/platform.h"
#include "support/messages.h"

namespace koru {

namespace {

// The characters of a Java string as the JVM hands them out, in modified UTF-8: every UTF-16 unit
// is one sequence of one to three bytes (a supplementary character is its two surrogates, and
// U+0000 is written with two bytes), so each sequence gives back exactly one unit. A byte that
// begins no sequence, or a sequence cut short, stands for U+FFFD.
Text fromModifiedUtf8(const char* bytes) {
  Text text;
  const auto* at = reinterpret_cast<const unsigned char*>(bytes);
  auto continuation = [](unsigned char byte) { return (byte & 0xC0) == 0x80; };
  while (*at != 0) {
    if (*at < 0x80) {
      text.push_back(static_cast<char16_t>(*at));
      at += 1;
    } else if ((*at & 0xE0) == 0xC0 && continuation(at[1])) {
      text.push_back(static_cast<char16_t>(((at[0] & 0x1F) << 6) | (at[1] & 0x3F)));
      at += 2;
    } else if ((*at & 0xF0) == 0xE0 && continuation(at[1]) && continuation(at[2])) {
      text.push_back(static_cast<char16_t>(((at[0] & 0x0F) << 12) | ((at[1] & 0x3F) << 6) | (at[2] & 0x3F)));
      at += 3;
    } else {
      text.push_back(u'\uFFFD');
      at += 1;
    }
  }
  return text;
}

// The stack trace rendered into memory, as printStackTrace prints it. Runs with no exception
// pending, so every JNI call made here is legal; an exception that the rendering itself raises
// is described.
Text renderStackTrace(jthrowable throwable, JNIEnv* env) {
  LocalRef<jclass> bytesClass(env, env->FindClass("java/io/ByteArrayOutputStream"));
  if (!bytesClass) return Text();
  jmethodID bytesConstructor = env->GetMethodID(bytesClass.get(), "<init>", "()V");
  if (bytesConstructor == nullptr) return Text();
  LocalRef<jobject> bytes(env, env->NewObject(bytesClass.get(), bytesConstructor));
  if (!bytes) return Text();

  // The print stream writes in the JVM's default encoding, which toString() reads back.
  LocalRef<jclass> printClass(env, env->FindClass("java/io/PrintStream"));
  if (!printClass) return Text();
  jmethodID printConstructor = env->GetMethodID(printClass.get(), "<init>", "(Ljava/io/OutputStream;)V");
  if (printConstructor == nullptr) return Text();
  LocalRef<jobject> printStream(env, env->NewObject(printClass.get(), printConstructor, bytes.get()));
  if (!printStream) return Text();

  LocalRef<jclass> throwableClass(env, env->GetObjectClass(throwable));
  if (!throwableClass) return Text();
  jmethodID printStackTrace =
      env->GetMethodID(throwableClass.get(), "printStackTrace", "(Ljava/io/PrintStream;)V");
  if (printStackTrace == nullptr) return Text();
  env->CallVoidMethod(throwable, printStackTrace, printStream.get());
  if (exceptionPending(env)) env->ExceptionDescribe();

  LocalRef<jclass> streamClass(env, env->GetObjectClass(bytes.get()));
  if (!streamClass) return Text();
  jmethodID toString = env->GetMethodID(streamClass.get(), "toString", "()Ljava/lang/String;");
  if (toString == nullptr) return Text();
  LocalRef<jstring> trace(env, static_cast<jstring>(env->CallObjectMethod(bytes.get(), toString)));
  if (exceptionPending(env)) env->ExceptionDescribe();
  if (!trace) return Text();

  const char* characters = env->GetStringUTFChars(trace.get(), nullptr);
  if (characters == nullptr) return Text();
  Text text = fromModifiedUtf8(characters);
  env->ReleaseStringUTFChars(trace.get(), characters);
  return text;
}

// The lines of a rendered trace, without their ends (printStackTrace ends them with the
// platform's line separator).
TextList stackTraceLines(TextView text) {
  TextList lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(u'\n', start);
    if (end == TextView::npos) end = text.size();
    TextView line = text.substr(start, end - start);
    if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
    lines.emplace_back(line);
    start = end + 1;
  }
  return lines;
}

void traceStackTrace(TextView text) {
  if (!tracing()) return;
  TextList lines = stackTraceLines(text);
  trace({u"main ended with an uncaught exception: ", lines.empty() ? Text() : lines.front()});
  for (size_t i = 1; i < lines.size(); ++i) trace({u"  ", lines[i]});
}

}  // namespace

Text shownStackTrace(TextView text) {
  TextList lines = stackTraceLines(text);
  Text shown;
  for (size_t i = 0; i < lines.size() && i < kShownStackTraceLines; ++i) {
    shown += lines[i];
    shown += u'\n';
  }
  if (lines.size() > kShownStackTraceLines) shown += u"...\n";
  return shown;
}

Text firstStackTraceLine(TextView text) {
  TextList lines = stackTraceLines(text);
  return lines.empty() ? Text() : lines.front();
}

Text exceptionText(jthrowable throwable, JNIEnv* env) {
  if (throwable == nullptr) return Text();
  // Only a few JNI functions may be called while an exception is pending: the exception from
  // main is set aside for the rendering and pending again afterwards for the steps that follow.
  LocalRef<jthrowable> pending(env, env->ExceptionOccurred());
  if (pending) env->ExceptionClear();
  Text text = renderStackTrace(throwable, env);
  // A step that failed may have left its own exception; it must not replace main's.
  if (exceptionPending(env)) env->ExceptionDescribe();
  if (pending) env->Throw(pending.get());
  return text;
}

StopDecision stopDecision(jthrowable throwable, JNIEnv* env) {
  Text text = exceptionText(throwable, env);
  traceStackTrace(text);
  if (text.empty()) return StopDecision::carryOn;
  reportError(shownStackTrace(text));
  return StopDecision::stop;
}

void noticeUncaughtException(jthrowable throwable, JNIEnv* env) {
  // Only the box and the trace need the rendering; the console launcher makes none.
  bool box = errorBoxCanBeSeen(errorBoxContext());
  if (!box && !tracing()) return;
  Text text = exceptionText(throwable, env);
  traceStackTrace(text);
  if (box && !text.empty()) reportInBox(formatMessage(kUncaughtException, {firstStackTraceLine(text)}));
}

}  // namespace koru
