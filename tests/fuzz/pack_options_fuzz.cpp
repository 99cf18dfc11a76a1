// koru-pack's command line, the four-part versions it takes and the manifest level it sets.
#include "fuzz_input.h"
#include "pe/execution_level.h"
#include "command/pack_command.h"
#include "version/version_info.h"

using namespace koru::pack;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  koru::fuzz::Fields fields(data, size);
  std::vector<std::string> args;
  // Fields become arguments until the first empty field or until there are 32 of them; an input
  // with no 0x01 byte yields one argument.
  for (std::string_view field = fields.nextBytes(); args.size() < 32; field = fields.nextBytes()) {
    if (field.empty()) break;
    args.emplace_back(field);
  }
  CommandKind kind = CommandKind::pack;
  PackOptions options;
  std::string error;
  // A refused command line must always come with a reason.
  if (!parseCommandLine(args, kind, options, error)) KORU_FUZZ_CHECK(!error.empty());

  for (const std::string& arg : args) {
    FourPartVersion version{};
    // A parsed version written back as four decimal numbers joined by dots must parse again to the
    // same four values.
    if (parseFourPartVersion(arg, version)) {
      std::string text = std::to_string(version[0]) + "." + std::to_string(version[1]) + "." +
                         std::to_string(version[2]) + "." + std::to_string(version[3]);
      FourPartVersion again{};
      KORU_FUZZ_CHECK(parseFourPartVersion(text, again) && again == version);
    }
    VersionDetails details;
    details.productName = koru::fromUtf8(arg);
    // The result is not checked; the call is run so that any product name goes through the
    // resource builder.
    makeVersionResource(details);

    std::string manifest = arg;
    // When the level is set, the manifest text must then contain it.
    if (setExecutionLevel(manifest, "requireAdministrator")) {
      KORU_FUZZ_CHECK(manifest.find("requireAdministrator") != std::string::npos);
    }
  }
  return 0;
}
