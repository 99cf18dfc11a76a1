#include "jvm/exception_text.h"

#include "jvm/jni_util.h"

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

}  // namespace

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
  // The launcher shows no stack trace of its own and never ends the run here: the uncaught
  // exception is printed by the JVM when the thread detaches.
  exceptionText(throwable, env);
  return StopDecision::carryOn;
}

}  // namespace koru
