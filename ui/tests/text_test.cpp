// Text panels, word wrap (single- and double-byte), help-tag expansion and tag slicing,
// input fields, with fixed-width text metrics so every case is exact.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/help_tag_source.h"
#include "ui/pnl_inp.h"
#include "ui/pnl_scbr.h"
#include "ui/pnl_txt.h"
#include "ui/render_area.h"
#include "ui/tests/panel_fixture.h"
#include "ui/text_code_page.h"

namespace {

// One recorded text_out call.
struct Out {
  ui::Font_Ref font;
  int x, y;
  std::string text;
  ui::Rgb colour;
};

// Every byte is 6 pixels wide, a double-byte character 12; lines are 10 high.
class Fixed_Metrics {
 public:
  // Registers the address of the member o, and two of its functions hold this, so the object must
  // stay where it is for as long as panels measure or draw text.
  Fixed_Metrics() {
    o.width = [](ui::Font_Ref, std::string_view t) {
      int w = 0;
      // Steps by whole characters, so the second byte of a pair is not measured on its own. With
      // code page 932, "\x82\xa0" counts 12 and not 6 + 6 as two characters.
      for (size_t i = 0; i < t.size(); i += size_t(ui::char_bytes(t, i))) w += ui::char_bytes(t, i) == 2 ? 12 : 6;
      return w;
    };
    o.height = [](ui::Font_Ref) { return 10; };
    // Reads the member at the time of the call, so a test can change the charset after the
    // override is installed.
    o.charset = [this](ui::Font_Ref) { return charset; };
    o.text_out = [this](ui::Font_Ref f, int x, int y, std::string_view t, ui::Rgb c) {
      out.push_back({f, x, y, std::string(t), c});
    };
    ui::set_text_metrics_override(&o);
  }
  // Takes the override away before o is destroyed, and puts the code page back to 0 so that a 932
  // case does not change how later tests split characters.
  ~Fixed_Metrics() {
    ui::set_text_metrics_override(nullptr);
    ui::set_text_code_page(0);
  }
  int charset = 0;
  std::vector<Out> out;

 private:
  ui::Text_Metrics_Override o;
};

// Made-up, non-null font handles with distinct values, so a recorded call can be matched to the
// font it was drawn with.
ui::Font_Ref F(int n) { return reinterpret_cast<ui::Font_Ref>(uintptr_t(0x100 + n)); }

std::vector<std::string> lines_of(pnl_txt& t) {
  std::vector<std::string> v;
  for (int i = 0; i < t.get_line_count(); ++i) v.push_back(t.get_line_text(i));
  return v;
}

}  // namespace

class Text_Test : public Panel_Fixture {
 protected:
  void SetUp() override {
    Panel_Fixture::SetUp();
    metrics = std::make_unique<Fixed_Metrics>();
  }
  // Undoes SetUp in reverse order: the override goes first, then the fixture's own parts.
  void TearDown() override {
    metrics.reset();
    Panel_Fixture::TearDown();
  }
  // All four fonts are distinct, so a tag's font number n shows up as F(n) in the recorded calls.
  // Text is 10 high but a line takes 12, so the default height of 100 has room for 8 lines and a
  // height of 48 for 4.
  pnl_txt* make(int width, int height = 100) {
    auto* t = own(new pnl_txt);
    ui::Font_Ref f[4] = {F(0), F(1), F(2), F(3)};
    t->setup(area, screen, 0, 0, width, height, f, 6, 10, nullptr, 2, 0, 0, 0, 0, nullptr);
    return t;
  }
  std::unique_ptr<Fixed_Metrics> metrics;
};

TEST_F(Text_Test, a_new_panel_has_no_lines_and_empty_and_null_texts_differ) {
  pnl_txt* t = make(100);
  EXPECT_EQ(t->get_line_count(), 0);
  EXPECT_EQ(t->get_current_line(), -1);
  EXPECT_EQ(t->get_last_visible_line(), -1);
  EXPECT_EQ(t->get_top_line(), 0);
  // An empty string is one empty line, a null text is no line at all. That changes once a maximum
  // line length is set: then null gives one line as well.
  t->set_text("");
  EXPECT_EQ(t->get_line_count(), 1);
  t->set_text(nullptr);
  EXPECT_EQ(t->get_line_count(), 0);
  t->set_max_line_length(5);
  t->set_text(nullptr);
  EXPECT_EQ(t->get_line_count(), 1);
}

TEST_F(Text_Test, line_feeds_split_lines_without_wrap) {
  pnl_txt* t = make(100);
  t->set_text("one\ntwo\nthree");
  EXPECT_EQ(lines_of(*t), (std::vector<std::string>{"one", "two", "three"}));
  // A line feed at the very end starts one more, empty line.
  t->set_text("end\n");
  EXPECT_EQ(lines_of(*t), (std::vector<std::string>{"end", ""}));
}

TEST_F(Text_Test, maximum_length_sorting_and_deleting) {
  pnl_txt* t = make(100);
  t->set_max_line_length(5);
  t->append_line("abcdefgh");
  EXPECT_STREQ(t->get_line_text(0), "abcde");
  t->set_max_line_length(0);
  t->clear_lines();
  t->set_sorted(1);
  // The expected order comes out of a byte-wise comparison as well as of one that ignores case and
  // places equals after those already there, so the test does not tell the two apart.
  for (const char* s : {"b", "A", "a"}) t->append_line(s);
  EXPECT_EQ(lines_of(*t), (std::vector<std::string>{"A", "a", "b"}));
  // The current line is the last one, so deleting it has to move the mark back, from 2 to 1.
  t->set_current_line(2);
  t->delete_line(2);
  EXPECT_EQ(t->get_current_line(), 1);
  // Index 0 twice, because the remaining line moves up after the first deletion.
  t->delete_line(0);
  t->delete_line(0);
  EXPECT_EQ(t->get_line_count(), 0);
  EXPECT_EQ(t->get_current_line(), -1) << "the layout keeps no current line without lines";
  // Deleting from an empty panel is allowed and reports 0.
  EXPECT_EQ(t->delete_line(0), 0);
}

TEST_F(Text_Test, layout_keeps_the_view_full) {
  pnl_txt* t = make(100, 48);   // (48 - 0) / 12 = 4 visible
  for (int i = 0; i < 10; ++i) t->append_line("x");
  ASSERT_EQ(t->get_visible_line_count(), 4);
  t->set_top_line(8);
  t->update_layout(1);
  EXPECT_EQ(t->get_top_line(), 6);
  EXPECT_EQ(t->get_last_visible_line(), 9);
}

TEST_F(Text_Test, an_on_demand_scroll_bar_appears_with_the_fifth_line) {
  pnl_txt* t = make(100, 48);
  pnl_scbr bar;
  bar.setup(area, screen, 0, 0, 16, 48, 16, t, 1, 0);
  // The bar is 16 wide and takes its room from the text: once five lines no longer fit in four
  // rows, the panel shrinks to 100 - 16 = 84 and the bar stands at x = 84. Deleting one line
  // reverses both.
  t->set_scroll_bar(&bar, 1);
  for (int i = 0; i < 4; ++i) t->append_line("x");
  EXPECT_FALSE(bar.get_active());
  EXPECT_EQ(t->width, 100);
  t->append_line("x");
  EXPECT_TRUE(bar.get_active());
  EXPECT_EQ(t->width, 84);
  EXPECT_EQ(bar.x, 84);
  t->delete_line(0);
  EXPECT_FALSE(bar.get_active());
  EXPECT_EQ(t->width, 100);
}

TEST_F(Text_Test, style_three_draws_each_line_three_times) {
  pnl_txt* t = make(100, 20);
  t->set_alignment(3, 1);
  t->set_text("hi");
  t->set_text_style(3);
  t->set_text_color(ui::make_rgb(1, 2, 3), ui::make_rgb(9, 9, 9));
  // Forgets the calls made up to here, so the count below belongs to this one draw.
  metrics->out.clear();
  t->draw();
  ASSERT_EQ(metrics->out.size(), 3u);
  const int x = 5, y = 0;   // left alignment: +5; top
  // The two shifted copies, down-left and up-right, must come before the unshifted one, which is
  // drawn last in the main text colour and so lies on top of them.
  EXPECT_EQ(metrics->out[0].x, x - 1);
  EXPECT_EQ(metrics->out[0].y, y + 1);
  EXPECT_EQ(metrics->out[1].x, x + 1);
  EXPECT_EQ(metrics->out[1].y, y - 1);
  EXPECT_EQ(metrics->out[2].x, x);
  EXPECT_EQ(metrics->out[2].colour, ui::make_rgb(1, 2, 3));
}

TEST_F(Text_Test, a_tag_switches_the_font_after_the_character_it_marks) {
  pnl_txt* t = make(100, 20);
  t->set_alignment(3, 1);
  t->set_text_style(0);
  // Each pair is a character index and a font number, and the font takes effect after that
  // character. {0, 0} sets the starting font and {0, 1} switches after "a", so "b" is the first
  // character in font 1. The line is then drawn in two pieces, the second 6 pixels further on, the
  // width of "a".
  auto tags = std::make_unique<text_tag_list>(text_tag_list{{0, 0}, {0, 1}});
  t->set_text("ab", std::move(tags));
  metrics->out.clear();
  t->draw();
  ASSERT_EQ(metrics->out.size(), 2u);
  EXPECT_EQ(metrics->out[0].text, "a");
  EXPECT_EQ(metrics->out[0].font, F(0));
  EXPECT_EQ(metrics->out[1].text, "b");
  EXPECT_EQ(metrics->out[1].font, F(1));
  EXPECT_EQ(metrics->out[1].x, metrics->out[0].x + 6);
}

TEST_F(Text_Test, the_progress_bar_rounds_its_fill) {
  pnl_txt* t = make(120, 20);
  t->set_progress_bar(99, 4);
  t->set_percentage(50);
  // Half of 99 is 49.5, and the fraction is dropped. The second call reaches the full 99 and goes
  // no further.
  EXPECT_EQ(t->progress_filled, 49);
  t->set_progress(500);
  EXPECT_EQ(t->progress_filled, 99);
}

// The text, the panel width and code page it is wrapped with, and the lines that must come out.
struct Wrap_Case {
  const char* name;
  int width;
  std::string text;
  int code_page;
  std::vector<std::string> lines;
};

class Word_Wrap : public Text_Test, public ::testing::WithParamInterface<Wrap_Case> {};

TEST_P(Word_Wrap, breaks_as_the_rules_say) {
  const Wrap_Case& c = GetParam();
  // Code page and charset must be in place before set_text, because the text is split into
  // characters and wrapped during that call. 128 is the Windows charset that goes with code page
  // 932.
  ui::set_text_code_page(c.code_page);
  metrics->charset = c.code_page == 932 ? 128 : 0;
  pnl_txt* t = make(c.width);
  t->set_word_wrap(1);
  t->set_text(c.text.c_str());
  EXPECT_EQ(lines_of(*t), c.lines);
  // Every line is as long as the stretch of text it consumed.
  int consumed = 0;
  // Characters are counted, not bytes, so a double-byte character counts once. Line feeds and
  // carriage returns are part of the sum because they come back as spaces: "ab\ncd\n" gives "ab ",
  // "cd " and "", 3 + 3 + 0 = 6, the same as the source. Code that maps a position in the text to
  // a line relies on this equality.
  for (int i = 0; i + 1 < t->get_line_count(); ++i) consumed += ui::count_chars(t->get_line_text(i));
  consumed += ui::count_chars(t->get_line_text(t->get_line_count() - 1));
  EXPECT_EQ(consumed, ui::count_chars(c.text));
}

const std::string A2 = "\x82\xa0";   // a double-byte character
// One byte, 6 pixels wide. Five double-byte characters fill a line, but when katakana follow, the
// break may not fall right before them, so the fifth character moves down with them and the first
// line keeps four.
const std::string K = "\xb1";        // a half-width katakana
std::string rep(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

// At width 70 the results fit a usable 60 pixels: five double-byte characters (60) fill a line,
// while "ab " and three of them (18 + 36 = 54) leave no room for a fourth. A long single-byte word
// is cut after nine characters (54), one less than would fit. At width 17 each line still gets one
// character, so wrapping always moves forward.
INSTANTIATE_TEST_SUITE_P(
    Cases, Word_Wrap,
    ::testing::Values(
        Wrap_Case{"after_the_last_space", 70, "aaa bbb ccc ddd", 0, {"aaa bbb ", "ccc ddd"}},
        Wrap_Case{"long_word_cut_short", 70, "abcdefghijklmnop", 0, {"abcdefghi", "jklmnop"}},
        Wrap_Case{"one_character_lines", 17, "abc", 0, {"a", "b", "c"}},
        Wrap_Case{"line_feeds", 70, "ab\ncd\n", 0, {"ab ", "cd ", ""}},
        Wrap_Case{"carriage_return_line_feed", 70, "ab\r\ncd", 0, {"ab  ", "cd"}},
        Wrap_Case{"leading_line_feed", 70, "\nx", 0, {" ", "x"}},
        Wrap_Case{"double_byte_anywhere", 70, rep(A2, 8), 932, {rep(A2, 5), rep(A2, 3)}},
        Wrap_Case{"never_before_katakana", 70, rep(A2, 5) + rep(K, 3), 932, {rep(A2, 4), A2 + rep(K, 3)}},
        Wrap_Case{"double_byte_text_with_spaces", 70, "ab " + rep(A2, 6), 932, {"ab " + rep(A2, 3), rep(A2, 3)}}),
    [](const ::testing::TestParamInfo<Wrap_Case>& i) { return i.param.name; });

TEST_F(Text_Test, a_bold_passage_carries_on_to_the_next_wrapped_line) {
  pnl_txt* t = make(70);
  t->set_word_wrap(1);
  t->set_alignment(3, 1);
  t->set_text_style(0);
  // The tag falls after "aaa ", so the first line is drawn in two pieces. The second line has no
  // tag of its own and must start in the font that was in force where the first line ended, font
  // 1, as no closing tag follows.
  t->set_tagged_text("aaa <b>bbbb cccc", 0, 0);
  ASSERT_EQ(lines_of(*t), (std::vector<std::string>{"aaa bbbb ", "cccc"}));
  metrics->out.clear();
  t->draw();
  ASSERT_EQ(metrics->out.size(), 3u);
  EXPECT_EQ(metrics->out[0].text, "aaa ");
  EXPECT_EQ(metrics->out[0].font, F(0));
  EXPECT_EQ(metrics->out[1].text, "bbbb ");
  EXPECT_EQ(metrics->out[1].font, F(1));
  EXPECT_EQ(metrics->out[2].text, "cccc");
  EXPECT_EQ(metrics->out[2].font, F(1));
}

// offset is where the line starts in the whole text and count is its length; the tags passed in
// are indexed by the whole text.
struct Slice_Case {
  text_tag_list tags;
  int offset, count;
  text_tag_list expected;
};

class Slice_Tags : public ::testing::TestWithParam<Slice_Case> {};

TEST_P(Slice_Tags, gives_the_starting_font_and_the_changes_inside_the_line) {
  const Slice_Case& c = GetParam();
  // The resulting indices are relative to the line: a tag at 0 becomes -4 in a line that starts at
  // 4. A negative index therefore stands for the font the line begins with.
  auto got = pnl_txt::slice_tags("", "", c.count, &c.tags, c.offset);
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, c.expected);
}

// A line at offset 4 with 5 characters covers 4 to 8. A change at 4 becomes index 0 and stays,
// while one at 8 would take effect at 9 and is left out. For a line starting at 5 the change at 4
// becomes -1 and replaces the earlier font. In the last case the entry at -1 comes later in the
// list than the one at 0, and it alone survives. The cases have no name, so the index makes the
// test names unique.
INSTANTIATE_TEST_SUITE_P(
    Cases, Slice_Tags,
    ::testing::Values(
        // a change after the line's first character stays in the line
        Slice_Case{{{0, 0}, {4, 1}}, 4, 5, {{-4, 0}, {0, 1}}},
        // a change at the previous line's last character is the starting font
        Slice_Case{{{0, 0}, {4, 1}}, 5, 5, {{-1, 1}}},
        // a change at the line's last character belongs to the next line
        Slice_Case{{{0, 0}, {8, 1}}, 4, 5, {{-4, 0}}},
        // a change before the first character of the text
        Slice_Case{{{0, 0}, {-1, 1}}, 0, 5, {{-1, 1}}}),
                         [](const auto& info) { return "case_" + std::to_string(info.index); });

// --- tags ---

struct Tag_Case {
  // mode is handed on to the tag provider, which answers 0 with a prototype's values and 1 with
  // those of a research.
  const char* name;
  std::string text;
  int mode;
  std::string expected;
};

class Help_Tags : public Text_Test, public ::testing::WithParamInterface<Tag_Case> {};

TEST_P(Help_Tags, expand_to_values_and_strings) {
  // The labels and resource names come from the string table by number. The first three costs take
  // their names from 4301, 4302 and 4303, so costs[0] is shown as "Food" and costs[2] as "Gold".
  strings[20200] = "Cost: ";
  strings[20201] = "HP: ";
  strings[20203] = "Range: ";
  strings[20204] = "Armor: ";
  strings[4301] = "Food";
  strings[4303] = "Gold";
  // Fills in values for index 3 alone, the one the test asks for, and leaves any other untouched.
  // Costs that are not set do not appear: in mode 0 costs[1] is missing, and the text goes
  // straight from food to gold.
  ui::set_help_tag_provider([](int index, int mode, ui::help_tag_values& v) {
    if (index != 3) return;
    if (mode == 0) {
      v.prototype = true;
      v.costs[0] = 50;
      v.costs[2] = 25;
      v.hit_points = 100;
      v.range = 7.9f;
      v.armor = 2;
    } else {
      v.research = true;
      v.costs[1] = 120;
    }
  });
  strings[4302] = "Wood";
  pnl_txt* t = make(100);
  std::string out;
  t->expand_help_tags(GetParam().text.c_str(), out, 3, GetParam().mode);
  EXPECT_EQ(out, GetParam().expected);
  // The provider is global, so it is removed here; later tests expect to expand tags without one.
  ui::set_help_tag_provider(nullptr);
}

// Tags are matched without regard to case. A known tag with no value for the subject gives
// "<invalid tag>", while a name that is not known gives "<unknown tag>"; "</b>" falls under the
// latter. A second ">" repeats the last expansion, and "<b>" adds no text but a font change.
INSTANTIATE_TEST_SUITE_P(
    Cases, Help_Tags,
    ::testing::Values(Tag_Case{"cost", "<cost>", 0, "Cost: 50 Food, 25 Gold"},
                      Tag_Case{"research_cost", "<COST>", 1, "Cost: 120 Wood"},
                      Tag_Case{"hp", "x <hp>!", 0, "x HP: 100!"},
                      Tag_Case{"range_truncated", "<range>", 0, "Range: 7"},
                      Tag_Case{"armor_for_research", "<armor>", 1, "<invalid tag>"},
                      Tag_Case{"misspelt", "<armour>", 0, "<unknown tag>"},
                      Tag_Case{"stray_close_repeats", "<hp>>", 0, "HP: 100HP: 100"},
                      Tag_Case{"font_tags_leave_no_text", "a<b>b</b>c", 0, "ab<unknown tag>c"}),
    [](const ::testing::TestParamInfo<Tag_Case>& i) { return i.param.name; });

TEST_F(Text_Test, font_tags_mark_the_last_character_before_them) {
  pnl_txt* t = make(100);
  std::string out;
  auto tags = t->expand_help_tags("<b>x<i>y", out, 0, 0);
  ASSERT_TRUE(tags);
  EXPECT_EQ(out, "xy");
  // "<b>" stands before any character, so it marks index -1, and "<i>" follows "x" and marks index
  // 0. As the bold passage is still open, the "<i>" gives font 3. The leading {0, 0} is the
  // starting font.
  EXPECT_EQ(*tags, (text_tag_list{{0, 0}, {-1, 1}, {0, 3}}));
  EXPECT_EQ(t->expand_help_tags("plain", out, 0, 0), nullptr) << "no font tags, no list";
}

TEST_F(Text_Test, an_expansion_longer_than_twice_its_source_is_kept_whole) {
  strings[20200] = "A rather long cost label that is much longer than the tag: ";
  pnl_txt* t = make(100);
  std::string src;
  // No provider is set, so each 6-character tag turns into the 59-character label with no amounts.
  // 300 of them make 17700 characters from a source of 1800, well past twice its length.
  for (int i = 0; i < 300; ++i) src += "<cost>";
  std::string out;
  t->expand_help_tags(src.c_str(), out, 0, 0);
  EXPECT_EQ(out.size(), 300 * strings[20200].size());
  EXPECT_GT(out.size(), 2 * src.size());
  // The same text also has to pass through layout, where it may be split into lines in whatever
  // way the panel chooses.
  t->set_tagged_text(src.c_str(), 0, 0);
  EXPECT_GE(t->get_line_count(), 1);
}

// --- input fields ---

class Input_Test : public Text_Test {
 protected:
  // Creates a field that is ready for typing: set up, alone in the tab order and holding the
  // focus. The numeric kind decides which characters are accepted and whether the field has
  // several lines.
  pnl_inp* make_input(int kind, int max_len, const char* text = "") {
    auto* f = own(new pnl_inp);
    EXPECT_EQ(f->setup(area, screen, 10, 10, 200, 20, F(0), 6, 10, nullptr, 1, 0, 1, 255, 255, max_len, nullptr, text,
                       kind),
              1);
    panel* ring[1] = {f};
    screen->set_tab_order(ring, 1);
    screen->set_focused_child(f);
    return f;
  }
  void type(const std::string& s) {
    // The unsigned type keeps bytes from 0x80 up positive; as plain char they could reach the
    // message as negative values.
    for (unsigned char c : s) send(ui::WM_CHAR, c, 1);
  }
};

// beeps is the number of refused characters: typing goes on after a refusal, so one case can have
// several.
struct Filter_Case {
  const char* name;
  int kind, max_len;
  std::string typed;
  std::string result;
  int beeps;
};

class Input_Filter : public Input_Test, public ::testing::WithParamInterface<Filter_Case> {};

TEST_P(Input_Filter, accepts_what_the_kind_allows) {
  const Filter_Case& c = GetParam();
  pnl_inp* f = make_input(c.kind, c.max_len);
  type(c.typed);
  EXPECT_STREQ(f->get_input_text(), c.result.c_str());
  EXPECT_EQ(beeps, c.beeps);
}

// A character is judged by the text it would produce. For kind 8 the "1" after "10" would make 101
// and is refused, while "100" passes. A minus is accepted at the start alone, a point once in
// kinds 1 and 4 and not at all in kind 5. In "a.b.c?" the second point and the question mark are
// dropped, which leaves "a.bc" and two beeps.
INSTANTIATE_TEST_SUITE_P(
    Kinds, Input_Filter,
    ::testing::Values(Filter_Case{"unsigned_full", 3, 3, "1234", "123", 1},
                      Filter_Case{"unsigned_no_minus", 3, 3, "-", "", 1},
                      Filter_Case{"integer_minus_first_only", 2, 5, "-1-", "-1", 1},
                      Filter_Case{"decimal_one_point", 1, 8, "1.5.", "1.5", 1},
                      Filter_Case{"percent_hundred", 8, 3, "100", "100", 0},
                      Filter_Case{"percent_101", 8, 3, "101", "10", 1},
                      Filter_Case{"percent_555", 8, 3, "555", "55", 1},
                      Filter_Case{"path_drive", 6, 20, "C:\\a:", "C:\\a", 1},
                      Filter_Case{"file_name", 4, 20, "a.b.c?", "a.bc", 2},
                      Filter_Case{"file_base", 5, 20, "a.b", "ab", 1}),
    [](const ::testing::TestParamInfo<Filter_Case>& i) { return i.param.name; });

TEST_F(Input_Test, pasting_may_not_fill_the_field_but_typing_may) {
  pnl_inp* f = make_input(0, 10);
  type("12345678");
  ui::host::set_clipboard_text("ab");
  // 8 characters plus 2 would be exactly the maximum of 10. Pasting refuses this with a beep and
  // leaves the text as it was, whereas typing the same two characters is accepted.
  EXPECT_EQ(f->paste_clipboard(), 0);
  EXPECT_EQ(beeps, 1);
  type("ab");
  EXPECT_STREQ(f->get_input_text(), "12345678ab");
}

TEST_F(Input_Test, editing_keys_at_the_ends_do_nothing) {
  pnl_inp* f = make_input(0, 10, "abc");
  EXPECT_EQ(f->caret_index, 3) << "the caret follows the text of a single-line field";
  // With the caret behind the last character there is nothing to delete. After Home the same holds
  // for Backspace, and Delete then removes the "a".
  send(ui::WM_KEYDOWN, ui::VK_DELETE);
  EXPECT_STREQ(f->get_input_text(), "abc");
  send(ui::WM_KEYDOWN, ui::VK_HOME);
  send(ui::WM_KEYDOWN, ui::VK_BACK);
  EXPECT_STREQ(f->get_input_text(), "abc");
  send(ui::WM_KEYDOWN, ui::VK_DELETE);
  EXPECT_STREQ(f->get_input_text(), "bc");
  // In a single-line field Enter and Escape do not edit; they report to the parent, Enter with
  // code 0 and Escape with code 1.
  send(ui::WM_KEYDOWN, ui::VK_RETURN);
  EXPECT_EQ(screen->codes_from(f).back(), 0);
  send(ui::WM_KEYDOWN, ui::VK_ESCAPE);
  EXPECT_EQ(screen->codes_from(f).back(), 1);
}

TEST_F(Input_Test, enter_in_a_multi_line_field_starts_a_new_line) {
  pnl_inp* f = make_input(7, 50, "ab");
  EXPECT_EQ(f->caret_index, 0) << "a multi-line field puts the caret first";
  // The caret starts at 0, so without End the new line would be inserted in front of "ab".
  send(ui::WM_KEYDOWN, ui::VK_END);
  send(ui::WM_KEYDOWN, ui::VK_RETURN);
  EXPECT_STREQ(f->get_input_text(), "ab\n");
  EXPECT_EQ(f->get_current_line(), 1);
  EXPECT_EQ(f->caret_column, 0);
}

TEST_F(Input_Test, the_caret_blinks_only_with_focus) {
  pnl_inp* f = make_input(0, 10);
  f->caret_blink_time = 500;
  // Starts the blink period now, so that exactly 500 ms later the first idle call hides the caret
  // and the next one brings it back.
  f->last_blink_time = platform::time_ms();
  ASSERT_EQ(f->caret_shown, 1);
  platform::advance_manual_time(500);
  idle();
  EXPECT_EQ(f->caret_shown, 0);
  platform::advance_manual_time(500);
  idle();
  EXPECT_EQ(f->caret_shown, 1);
  // The focus is taken while the caret is visible; another full period then leaves it as it is,
  // where a focused field would have hidden it.
  screen->set_focused_child(nullptr);
  platform::advance_manual_time(500);
  idle();
  EXPECT_EQ(f->caret_shown, 1);
}
