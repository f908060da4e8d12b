// A small shared library that the loader tests open and look into.
extern "C" __attribute__((visibility("default"))) int TarvikTestAdd(int a, int b) { return a + b + 1000; }
