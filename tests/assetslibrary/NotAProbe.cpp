// A module that loads but holds no video probe.
extern "C" int klipo_not_a_probe() { return 0; }
