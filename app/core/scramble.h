// A fixed character substitution for words the program looks for in typed input, so that
// they are stored only in scrambled form. It is never reversed.
#pragma once

// Each character 'A'..'_' becomes two bytes; every other byte is copied. Stops at the
// input's end or once output_count bytes are written (the last pair may end one byte past
// it), then writes the terminator. The buffer holds output_count + 2 bytes. Gives the
// position of the terminator.
char* scramble(const char* input, char* output, int output_count);
