#include "runtime/java_home.h"

#include <vector>

#include "platform/platform.h"

namespace koru {

namespace {

struct JvmLibraryName {
  TextView relativeName;
  bool server;
};

constexpr TextView kServerLibrary = u"bin\\server\\jvm.dll";

// The libraries a client (or favour-server without a server VM) home may offer, best first.
constexpr JvmLibraryName kClientProbes[] = {
    {u"bin\\client\\jvm.dll", false},  {u"bin\\classic\\jvm.dll", false},
    {u"bin\\hotspot\\jvm.dll", false}, {kServerLibrary, true},
    {u"bin\\jrockit\\jvm.dll", false},
};

constexpr uint16_t kDosSignature = 0x5A4D;     // "MZ"
constexpr uint32_t kPeSignature = 0x00004550;  // "PE\0\0"
constexpr uint64_t kNtHeaderOffsetField = 0x3C;
constexpr size_t kPeSignatureAndFileHeader = 4 + 20;

uint16_t littleEndian16(const std::vector<uint8_t>& bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

uint32_t littleEndian32(const std::vector<uint8_t>& bytes, size_t at) {
  return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
         static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

}  // namespace

bool isJavaHome(TextView home) { return pathExists(Text(home) + u"bin\\java.dll"); }

Text findJvmLibrary(TextView home, JvmType type, bool& server) {
  if (type == kJvmServer || type == kJvmFavorServer) {
    Text path = Text(home) + Text(kServerLibrary);
    if (pathExists(path)) {
      server = true;
      return path;
    }
    if (type == kJvmServer) return Text();
  }
  for (const JvmLibraryName& probe : kClientProbes) {
    Text path = Text(home) + Text(probe.relativeName);
    if (pathExists(path)) {
      server = probe.server;
      return path;
    }
  }
  return Text();
}

void probeJavaHome(JvmType type, RuntimeCandidate& candidate) {
  bool server = false;
  candidate.jvmLibraryPath = findJvmLibrary(candidate.javaHome, type, server);
  candidate.isServerVm = server;
  candidate.machine = candidate.jvmLibraryPath.empty() ? 0 : imageMachine(candidate.jvmLibraryPath);
}

uint16_t imageMachine(TextView path) {
  // The headers are read directly rather than through a helper library: only the DOS header's
  // pointer to the NT headers, the PE signature and the file header's machine field matter,
  // and every read is bounded by the file's own size, so a short or hostile file reads as no
  // image: an NT header offset past the end, however large (a negative e_lfanew included),
  // fails the read. The whole file header must be present, not just its first field.
  std::vector<uint8_t> dosHeader;
  if (!readFileBytes(path, 0, kNtHeaderOffsetField + 4, dosHeader)) return 0;
  if (littleEndian16(dosHeader, 0) != kDosSignature) return 0;
  uint32_t ntHeaderOffset = littleEndian32(dosHeader, kNtHeaderOffsetField);
  std::vector<uint8_t> ntHeader;
  if (!readFileBytes(path, ntHeaderOffset, kPeSignatureAndFileHeader, ntHeader)) return 0;
  if (littleEndian32(ntHeader, 0) != kPeSignature) return 0;
  return littleEndian16(ntHeader, 4);
}

bool isLoadableMachine(uint16_t machine) {
  return machine == 0 || machine == kMachineX64 || machine == kMachineX86;
}

Text machineName(uint16_t machine) {
  struct Name {
    uint16_t machine;
    TextView name;
  };
  static constexpr Name kNames[] = {
      {kMachineX64, u"x64"}, {kMachineX86, u"x86"}, {kMachineArm64, u"ARM64"},
      {0xA641, u"ARM64EC"},  {0x01C4, u"ARM"},       {0x0200, u"IA-64"},
  };
  for (const Name& entry : kNames) {
    if (entry.machine == machine) return Text(entry.name);
  }
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  Text hex = u"machine 0x";
  for (int shift = 12; shift >= 0; shift -= 4) hex += kDigits[(machine >> shift) & 0xF];
  return hex;
}

}  // namespace koru
