/*
 * Parses the command line in one pass. Options that take a value consume the next word, the first
 * bare word becomes the command and later ones its arguments. Any failure returns none with error
 * filled in, and a line with no command fails as well.
 */
#include "apps/klipo/Options.h"

#include <cstring>

namespace klipo {

const char* const kUsage =
    "usage: klipo [--device DIR] COMMAND [ARGS]\n"
    "  save [URL]        open a clip viewer on URL (default: the sample clip, served on loopback),\n"
    "                    long-press, pick \"Save GIF\" and wait until the save ends\n"
    "  names [TEXT]      have the host set TEXT on both user-name labels and show them\n"
    "  settings          show the add-on's pane in the Settings application;\n"
    "                    --flip KEY flips the switch of that preference key, --tap follow taps the\n"
    "                    follow row, --tap share the share button (then --post or --cancel)\n"
    "  install           lay the deliverables into the device root\n";

std::optional<Options> parseOptions(int argc, char** argv, std::string& error) {
  Options options;
  options.device = KLIPO_DEFAULT_DEVICE;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Advances i past the value so the loop skips it; e.g. "--device /tmp/d save" gives device
    // /tmp/d and command save.
    auto value = [&](const char* name) -> std::optional<std::string> {
      if (i + 1 >= argc) {
        error = std::string(name) + " needs a value";
        return std::nullopt;
      }
      return std::string(argv[++i]);
    };
    if (arg == "--device") {
      auto v = value("--device");
      if (!v) return std::nullopt;
      options.device = *v;
    } else if (arg == "--flip" || arg == "--tap") {
      auto v = value(arg.c_str());
      if (!v) return std::nullopt;
      (arg == "--flip" ? options.flips : options.taps).push_back(*v);
    } else if (arg == "--post" || arg == "--cancel") {
      // The last of --post or --cancel wins; with neither, post stays empty, which runSettings
      // checks against --tap share.
      options.post = arg == "--post";
    } else if (arg == "--help" || arg == "-h") {
      // Overwrites a command named earlier; if --help comes first, a later bare word becomes an
      // argument rather than the command.
      options.command = "help";
    } else if (arg.rfind("--", 0) == 0) {
      error = "unknown option " + arg;
      return std::nullopt;
    } else if (options.command.empty()) {
      options.command = arg;
    } else {
      options.arguments.push_back(arg);
    }
  }
  if (options.command.empty()) {
    error = "no command given";
    return std::nullopt;
  }
  return options;
}

}  // namespace klipo
