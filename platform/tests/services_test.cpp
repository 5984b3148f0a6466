// Clipboard, message boxes and the code page conversion.
#include "platform/clipboard.h"
#include "platform/message_box.h"
#include "platform/codepage.h"

#include <gtest/gtest.h>

namespace {

using namespace platform;

TEST(Clipboard, RoundTrip) {
  std::string text;
  // The bytes \xe9 are single code page characters and not valid UTF-8, so the comparison below
  // also shows that the text comes back byte for byte.
  ASSERT_TRUE(set_clipboard_text("Stadt \xe9t\xe9"));
  ASSERT_TRUE(get_clipboard_text(text));
  EXPECT_EQ(text, "Stadt \xe9t\xe9");
}

TEST(Message_Box, RecordedWithTheDefaultOrTheQueuedAnswer) {
  clear_recorded_message_boxes();
  EXPECT_EQ(message_box({}, "text", "caption", MB_OK | MB_ICONERROR), IDOK);
  // With nothing queued the answer is the default button; MB_DEFBUTTON2 moves that to the second
  // of Yes and No, hence IDNO.
  EXPECT_EQ(message_box({}, "sure?", "q", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2), IDNO);
  queue_message_box_answer(IDRETRY);
  EXPECT_EQ(message_box({}, "again?", "q", MB_RETRYCANCEL), IDRETRY);
  const auto& r = recorded_message_boxes();
  // The list was cleared first, so it holds just the three calls above, in call order.
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].text, "text");
  EXPECT_EQ(r[0].caption, "caption");
  EXPECT_EQ(r[0].flags, MB_OK | MB_ICONERROR);
  EXPECT_EQ(r[1].answer, IDNO);
  clear_recorded_message_boxes();
  EXPECT_TRUE(recorded_message_boxes().empty());
}

TEST(Code_Page, ConvertsBothWays) {
  struct Case {
    const char* utf8;
    const char* cp;
  };
  const Case cases[] = {{"plain", "plain"},
                        {"caf\xc3\xa9", "caf\xe9"},
                        {"\xe2\x82\xac 5", "\x80 5"},
                        {"\xc5\x93", "\x9c"}};
  for (const Case& c : cases) {
    EXPECT_EQ(utf8_to_codepage(c.utf8), c.cp) << c.utf8;
    EXPECT_EQ(codepage_to_utf8(c.cp), c.utf8) << c.utf8;
  }
  // What the code page cannot hold, and broken UTF-8, become '?'.
  EXPECT_EQ(utf8_to_codepage("\xe4\xb8\xad"), "?");
  // The literal is split because b is a hex digit and would otherwise be read as part of \xff. One
  // bad byte gives one '?', and the b after it is kept.
  EXPECT_EQ(utf8_to_codepage("a\xff" "b"), "a?b");
  EXPECT_EQ(utf8_to_codepage("a\xc3"), "a?");
}

}  // namespace
