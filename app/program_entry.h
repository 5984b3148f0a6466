// The program entry: fills the program-information record, builds the application object
// and either runs its message loop or reports its set-up error.
#pragma once

#include <string_view>

class basegame;
struct program_info;

// Builds the application object for a filled record (the game layer's, once it exists).
using application_factory = basegame* (*)(program_info* info);

// Runs the whole program and returns its exit code: the message loop's result when the game
// ran, the error code after a failed set-up, else 0. A set-up error shows a message box
// (caption text 2001, the error's text, built-in English ones when the string table gave
// none, and the file that could not be used) and leaves "Error #<code>" and that file as
// the only lines of "C:\error.txt"; code 4 ends quietly.
int program_main(std::string_view command_line, int show_command, application_factory factory);

// The program's error file, as the program names it.
constexpr const char* ERROR_FILE = "C:\\error.txt";
