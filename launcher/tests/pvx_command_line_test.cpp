// The command-line parser: what each text stores in the environment and where it stops.
#include "launcher/clt_env.h"
#include "launcher/pvx_main.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Every key the table uses, so each case starts from none of them present.
const std::vector<std::string> keys = {"DEBUG", "ANCHOR", "I", "A", "B", "SETUP", "V", "Y", "X"};

}  // namespace

TEST(CommandLine, WhatEachTextStores) {
  struct Case {
    const char* text;
    int result;
    std::map<std::string, std::string> stored;
  } cases[] = {
      {"-debug", 1, {{"DEBUG", ""}}},
      {"/DEBUG", 1, {{"DEBUG", ""}}},
      {"-ANCHOR=\"a b\" -I", 1, {{"ANCHOR", "a b"}, {"I", ""}}},
      {"-A-B", 0, {{"A", ""}}},
      {"setup -I", 0, {}},
      {"-Y  -I", 1, {{"Y", ""}, {"I", ""}}},
      {"-DEBUG=/srv/x -V", 1, {{"DEBUG", "/srv/x"}, {"V", ""}}},
      {"-X=\"open", 1, {{"X", "open"}}},
      {"-X=1 -X=2", 1, {{"X", "2"}}},
      {"", 1, {}},
  };
  for (const Case& c : cases) {
    // A store of its own per case, which the globals then name.
    CltEnv env;
    EXPECT_EQ(ParseCommandLine(c.text), c.result) << c.text;
    std::map<std::string, std::string> got;
    for (const std::string& k : keys)
      if (const CltString* v = env.Find(k.c_str())) got[k] = v->c_str();
    EXPECT_EQ(got, c.stored) << c.text;
  }
}

TEST(CommandLine, TheOptionsWordOfTheSwitches) {
  struct Case {
    const char* key;
    std::uint32_t flag;
  } cases[] = {{"DEBUG", 10}, {"I", 4}, {"V", 3}, {"Y", 2}};
  for (const Case& c : cases) {
    CltEnv env;
    ParseCommandLine((std::string("-") + c.key).c_str());
    EXPECT_EQ(clt_QueryEnvFlag("DEBUG", 10) | clt_QueryEnvFlag("I", 4) | clt_QueryEnvFlag("V", 3) |
                  clt_QueryEnvFlag("Y", 2),
              c.flag)
        << c.key;
  }
}

TEST(CommandLine, KeysAndValuesAreCutAt1023Bytes) {
  CltEnv env;
  const std::string text = "-" + std::string(2000, 'K') + "=" + std::string(3000, 'v') + " -I";
  EXPECT_EQ(ParseCommandLine(text.c_str()), 1);
  EXPECT_EQ(env[std::string(1023, 'K').c_str()].GetLength(), 1023);
  EXPECT_TRUE(env.Find("I"));
}
