/*
 * Runs the names command: it launches the host, has it set one text on both user-name labels, and
 * prints each label's text, or a note when the host lacks that label.
 */
#include "apps/host/HostApplication.h"
#include "apps/klipo/Commands.h"
#include "platform/foundation/NSString.h"

#include <cstdio>

namespace klipo {

namespace {

void printLabel(const char* which, UILabel* label) {
  if (!label) {
    std::printf("label: (%s: the host has no such label)\n", which);
    return;
  }
  auto text = label->text();
  // A label whose text is null prints as "label: " followed by nothing.
  std::printf("label: %s\n", text ? text->UTF8String() : "");
}

}  // namespace

int runNames(const Options& options) {
  if (options.arguments.size() > 1) {
    std::fprintf(stderr, "klipo: names takes at most one TEXT\n");
    return 2;
  }
  if (!prepareDevice(options)) return 1;
  auto& app = host::HostApplication::launch(hostOptions());
  std::string text = options.arguments.empty() ? "u/tessaly_reader" : options.arguments.front();
  app.setUserNames(NSString::from(text).get());
  printLabel("section header", app.sectionHeader() ? app.sectionHeader()->label().get() : nullptr);
  printLabel("reply author", app.authorLabel().get());
  return 0;
}

}  // namespace klipo
