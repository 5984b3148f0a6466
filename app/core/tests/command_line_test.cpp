// Command-line option search: substring tests on the cut, upper-cased text, with launch
// words' arguments kept out.
#include "app/core/command_line.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Option_Case {
  const char* command_line;
  const char* word;
  bool found;
};

TEST(CommandLine, OptionsAreUpperCaseSubstrings) {
  const Option_Case cases[] = {
      {"NOSOUND", "NOSOUND", true},
      {"nosound", "NOSOUND", true},
      {"xxnosoundyy", "NOSOUND", true},  // inside a longer word still counts
      {"-g3 NoMusic", "NOMUSIC", true},
      {"-g3 NoMusic", "-G3", true},
      {"nodxcheck", "NODXCHECK", true},
      {"", "NOSOUND", false},
      {"NOSOUN", "NOSOUND", false},
      {"LOGDIR:logs\\ x", "LOGDIR:", true},
      // A player name or address after a launch word never triggers an option.
      {"HOST_IP_LAUNCH \"nosound\"", "NOSOUND", false},
      {"HOST_IP_LAUNCH \"loaddb\" MSYNC", "LOADDB", false},
      {"HOST_IP_LAUNCH \"Ana\" MSYNC", "MSYNC", true},
      {"HOST_IP_LAUNCH \"Ana\" MSYNC", "HOST_IP_LAUNCH", true},
      {"CLIENT_IP_LAUNCH \"Bo NOMUSIC\" ADDR= \"10.0.0.1\" NOSOUND", "NOMUSIC", false},
      {"CLIENT_IP_LAUNCH \"Bo NOMUSIC\" ADDR= \"10.0.0.1\" NOSOUND", "NOSOUND", true},
      {"CLIENT_IP_LAUNCH \"Bo\" ADDR= \"LOBBY\"", "LOBBY", false},
      // A launch word inside another one's arguments is not a word of its own.
      {"HOST_IP_LAUNCH \"CLIENT_IP_LAUNCH\" -G1", "-G1", true},
      // A short line after the word: nothing read past its end.
      {"CLIENT_IP_LAUNCH", "CLIENT_IP_LAUNCH", true},
      {"HOST_IP_LAUNCH x", "HOST_IP_LAUNCH", true},
  };
  for (const Option_Case& c : cases)
    EXPECT_EQ(command_line::has_option(c.command_line, c.word), c.found)
        << "'" << c.command_line << "' / " << c.word;
}

TEST(CommandLine, CutTo255CharactersBeforeAnySearch) {
  std::string line(250, 'x');
  line += "NOSOUND";  // starts at 250: only "NOSOU" survives the cut
  EXPECT_FALSE(command_line::has_option(line, "NOSOUND"));
  std::string fits(248, 'x');
  fits += "NOSOUND";  // ends exactly at 255
  EXPECT_TRUE(command_line::has_option(fits, "NOSOUND"));
  EXPECT_EQ(command_line::search_text(std::string(400, 'a')).size(), 255u);
}

TEST(CommandLine, ValuesKeepTheirCase) {
  EXPECT_EQ(command_line::option_value("logdir:Logs/Here NOSOUND", "LOGDIR:"), "Logs/Here");
  EXPECT_EQ(command_line::option_value("LOGNAME:abc", "LOGNAME:"), "abc");
  EXPECT_EQ(command_line::option_value("NOSOUND", "LOGNAME:"), "");
  EXPECT_EQ(command_line::option_number("RESEND1=25 RESEND2=x", "RESEND1="), 25);
  EXPECT_EQ(command_line::option_number("RESEND1=25 RESEND2=x", "RESEND2="), 0);
  EXPECT_EQ(command_line::option_number("resend2=7", "RESEND2="), 7);
}

struct Launch_Case {
  const char* command_line;
  const char* word;
  const char* name;
  const char* address;
};

TEST(CommandLine, LaunchArgumentsAreReadWithinTheText) {
  const Launch_Case cases[] = {
      {"HOST_IP_LAUNCH \"Ana Lee\"", "HOST_IP_LAUNCH", "Ana", ""},  // the name stops at a blank
      {"HOST_IP_LAUNCH \"Ana\"", "HOST_IP_LAUNCH", "Ana", ""},
      {"x HOST_IP_LAUNCH \"Ana\" y", "HOST_IP_LAUNCH", "Ana", ""},
      {"CLIENT_IP_LAUNCH \"Bo Rak\" ADDR= \"10.1.2.3\"", "CLIENT_IP_LAUNCH", "Bo Rak", "10.1.2.3"},
      {"CLIENT_IP_LAUNCH \"Bo\"", "CLIENT_IP_LAUNCH", "Bo", ""},
      {"CLIENT_IP_LAUNCH", "CLIENT_IP_LAUNCH", "", ""},
      {"HOST_IP_LAUNCH", "HOST_IP_LAUNCH", "", ""},
      {"client_ip_launch \"Mixed Case\" ADDR= \"host.example\"", "CLIENT_IP_LAUNCH", "Mixed Case",
       "host.example"},
  };
  for (const Launch_Case& c : cases) {
    command_line::Launch_Arguments a = command_line::find_launch_arguments(c.command_line, c.word);
    EXPECT_TRUE(a.found) << c.command_line;
    EXPECT_EQ(a.name, c.name) << c.command_line;
    EXPECT_EQ(a.address, c.address) << c.command_line;
    EXPECT_LE(a.begin, a.end);
    EXPECT_LE(a.end, std::string(c.command_line).size());
  }
  EXPECT_FALSE(command_line::find_launch_arguments("NOSOUND", "HOST_IP_LAUNCH").found);
}

}  // namespace
