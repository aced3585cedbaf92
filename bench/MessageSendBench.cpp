// One message sent through the runtime (objc::send: the method looked up on
// the receiver's class, its type encoding checked, then called; the lookup
// and the check are cached per call site and class) next to a direct C++
// call of the same method, in two cases:
//   - NSNumber's boolValue, the last step of every preference read: a method
//     the receiver's class defines;
//   - UIView's isHidden sent to a UILabel: a method the receiver inherits, the
//     dearest lookup (the subclass's method lists are walked first).
#include "platform/foundation/NSNumber.h"
#include "platform/objc/Send.h"
#include "platform/uikit/UILabel.h"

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

void BM_InheritedSend(benchmark::State& state) {
  auto label = objc::make<UILabel>();
  for (auto _ : state) {
    bool hidden = objc::send<bool()>(label, "isHidden"_sel);
    benchmark::DoNotOptimize(hidden);
  }
}
BENCHMARK(BM_InheritedSend);

void BM_InheritedDirectCall(benchmark::State& state) {
  auto label = objc::make<UILabel>();
  for (auto _ : state) {
    bool hidden = label->isHidden();
    benchmark::DoNotOptimize(hidden);
  }
}
BENCHMARK(BM_InheritedDirectCall);

}  // namespace

BENCHMARK_MAIN();
