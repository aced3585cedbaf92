// One message sent through the runtime (objc::send: the method looked up on
// the receiver's class, its type encoding checked, then called) next to a
// direct C++ call of the same method: NSNumber's boolValue, the last step of
// every preference read.
#include "platform/foundation/NSNumber.h"
#include "platform/objc/Send.h"

#include <benchmark/benchmark.h>

using namespace objc::literals;

namespace {

void BM_MessageSend(benchmark::State& state) {
  auto number = NSNumber::numberWithBool(true);
  for (auto _ : state) {
    bool on = objc::send<bool()>(number, "boolValue"_sel);
    benchmark::DoNotOptimize(on);
  }
}
BENCHMARK(BM_MessageSend);

void BM_DirectCall(benchmark::State& state) {
  auto number = NSNumber::numberWithBool(true);
  for (auto _ : state) {
    bool on = number->boolValue();
    benchmark::DoNotOptimize(on);
  }
}
BENCHMARK(BM_DirectCall);

}  // namespace

BENCHMARK_MAIN();
