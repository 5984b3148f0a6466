// A shared library that loads and offers none of the names a program looks for in it.
extern "C" __attribute__((visibility("default"))) int skarn_test_library_marker() { return 1; }
