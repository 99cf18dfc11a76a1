#include "runtime/jre_not_found.h"

namespace koru {

// The native build has no windows to show: the dialog fails to appear, as it does on a
// Windows system without a desktop, and the search ends without a runtime.
DialogAnswer askForJavaRuntime(TextView, TextView, JvmType, PickedRuntime&) {
  return DialogAnswer::notShown;
}

}  // namespace koru
