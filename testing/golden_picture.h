// Golden pictures that are byte-exact copies of our own output: when one no longer
// matches, the new picture and a picture of the difference are left in the build's
// test-output folder, so that the change can be looked at before the golden is renewed.
#pragma once

#include <string>

namespace testing_support {

// True when this run renews the golden files: SKARN_UPDATE_GOLDEN is exactly "1" (any other
// value, "0" included, compares against them).
bool updating_goldens();

// The folder for pictures of failed comparisons (created when missing).
std::string test_output_folder();

// Compares two 8-bit BMP files of ours (the layout of app/core/bitmap_file.h) byte for byte. On a difference, copies
// `shot` to test-output/<name>.bmp and writes test-output/<name>-diff.bmp (white where the
// pixels differ, black elsewhere), and returns a message naming both; empty when equal.
std::string compare_bmp8(const std::string& shot, const std::string& golden, const std::string& name);

}  // namespace testing_support
