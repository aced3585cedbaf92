#pragma once
// The Social framework in a process: systems have it from version 6.0.
//
//   device::setProcess(identity);
//   uikit::startApplication();
//   social::startFramework();        // at launch, before any bundle loads
//
// Where the device's conditions say the system has Social, start-up registers
// its class SLComposeViewController with the runtime, so that a look-up by
// name finds it exactly then; a program that links Social weakly reaches it
// only that way. The C++ class exists regardless.
//
// Main thread only.

namespace social {

void startFramework();

}  // namespace social
