#pragma once
// The command line of the device tool: a command, its arguments and the
// options that every command takes.

#include <optional>
#include <string>
#include <vector>

namespace klipo {

struct Options {
  std::string command;
  std::vector<std::string> arguments;
  std::string device;                    // --device DIR
  std::vector<std::string> flips;        // settings --flip KEY
  std::vector<std::string> taps;         // settings --tap follow|share
  std::optional<bool> post;              // settings --post / --cancel
};

// None, with a message in `error`, when the command line is not understood.
std::optional<Options> parseOptions(int argc, char** argv, std::string& error);

extern const char* const kUsage;

}  // namespace klipo
