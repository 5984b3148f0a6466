// The timeline panel: columns and markers rebuilt from the players' histories, and drawn.
#include "screens/tpnl_tml.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/vorsk_game.h"
#include "media/kvo_shape.h"
#include "platform/text_compare.h"
#include "screens/chat_dialogs.h"
#include "screens/timeline_columns.h"
#include "ui/panel_host.h"
#include "ui/pnl_txt.h"
#include "ui/render_area.h"
#include "world/kvo_game_world.h"
#include "world/vorsk_player.h"
#include "world/vorsk_player_history.h"
#include "world/vorsk_world.h"

namespace {

// The two shades of each player colour, as 0xRRGGBB.
constexpr uint32_t SHADES[8][2] = {{0xCB9467, 0x771F0D}, {0x5055F5, 0x1318A9}, {0x85AA7C, 0x205011},
                                   {0x94EDFC, 0x2CD5FF}, {0xAAA88C, 0x848439}, {0x986678, 0x511C25},
                                   {0xCFD0D0, 0x808080}, {0x81B6E8, 0x1F9FFB}};
// The three tables share an index: setup puts strings k into legend pair k, and draw_legend draws
// frame k 14 pixels left of that pair, so reorder them together.
constexpr int LEGEND_TOP[6] = {11360, 11361, 11362, 11352, 11352, 11353};
constexpr int LEGEND_BOTTOM[6] = {11363, 11363, 11363, 11355, 11356, 11357};
constexpr int LEGEND_FRAMES[7] = {0, 1, 2, 7, 8, 3, 9};

ui::Rgb rgb(uint32_t rrggbb) { return ui::make_rgb(int(rrggbb >> 16), int((rrggbb >> 8) & 255), int(rrggbb & 255)); }

// The buffer starts zeroed, so a copy that writes nothing yields an empty string. Callers test for
// that and then keep the old text or draw nothing.
std::string string_of(int id) {
  char text[256] = {};
  ui::host::copy_string(id, text, sizeof text);
  return text;
}

// The icon frame marking an event kind; -1: never marked.
int icon_frame(int kind) {
  // Kind 3 is TIME_MARK: with -1 it gets no icon and appears as text under the plot instead. Kinds
  // not listed here fall back to frame 0.
  switch (kind) {
    case 0: case 9: return 0;
    case 1: case 10: return 1;
    case 2: return 2;
    case 3: case 6: case 7: case 12: return -1;
    case 4: return 7;
    case 5: return 8;
    case 8: return 13;
    case 11: return 3;
    case 14: return 10;
    case 15: return 11;
    case 19: return 12;
    case 20: return 9;
    default: return 0;
  }
}

// The bounds are inclusive, hence the + 1: left 0 and right 15 make a width of 16. On failure w
// and h stay as they were, so callers set their fallback sizes first.
bool frame_size(KVO_Shape* s, int frame, int& w, int& h) {
  int32_t l = 0, t = 0, r = -1, b = -1;
  if (!s || !s->get_frame_bounds(l, t, r, b, frame)) return false;
  w = r - l + 1;
  h = b - t + 1;
  return true;
}

KVO_Shape* load(const char* name, int resource_id) {
  KVO_Shape* s = nullptr;
  // A usable name wins over the id. An empty name or "none" leaves the choice to the id, and with
  // -1 as well the result is null. A name without a dot gets the extension, so "icons" becomes
  // "icons.shp".
  const bool named = name && *name && !platform::equal_no_case(name, "none");
  if (named) {
    const std::string file = std::strchr(name, '.') ? name : std::string(name) + ".shp";
    s = ui::shape_load(file.c_str(), resource_id);
  } else if (resource_id != -1) {
    s = ui::shape_load("", resource_id);
  }
  return s;
}

}  // namespace

tpnl_tml::tpnl_tml() : panel() {}

// The panel owns its labels and both shapes. Slots that were not filled are still null, so this
// also cleans up after a setup that stopped halfway.
tpnl_tml::~tpnl_tml() {
  for (pnl_txt* l : legend) delete l;
  for (pnl_txt* l : player_labels) delete l;
  delete background;
  delete icons;
}

// On failure the new label is deleted, the panel's error is set and *out is left untouched, so the
// slot never holds a dangling pointer for the destructor.
bool tpnl_tml::make_label(pnl_txt** out, ui::Rgb colour, ui::Rgb shadow, bool shown, const char* text) {
  Font f;
  f.font = ui::host::get_font(13, &f.width, &f.height);
  ui::Font_Ref four[4] = {f.font, f.font, f.font, f.font};
  auto* t = new pnl_txt();
  if (t->error || !t->setup(render_area, this, 0, 0, 0, 0, four, f.width, f.height, nullptr, 0, 0, 0, 0, 0, text)) {
    delete t;
    error = 1;
    return false;
  }
  t->set_alignment(0, 0);
  t->set_word_wrap(0);
  t->set_text_style(0);
  t->set_text_color(colour, shadow);
  t->set_active(shown ? 1 : 0);
  *out = t;
  return true;
}

// Returns 0 as soon as the base setup or a label fails; labels made by then stay in their slots
// until the destructor. No columns exist yet afterwards: rebuild has to run before the panel shows
// any history.
int tpnl_tml::setup(KVO_Draw_Area* area, panel* parent_panel, int px, int py, int w, int h,
                    const std::array<Font, 4>& given, const char* background_name, const char* icon_name, int fill,
                    uint8_t fill_index, int border, uint8_t border_index) {
  if (!panel::setup(area, parent_panel, px, py, w, h, 0)) return 0;
  fill_flag = fill, fill_colour = fill_index;
  border_flag = border, border_colour = border_index;
  // A nonzero border means a plain outline in border_colour. A later set_border can replace the
  // style and supply bevel colours.
  if (border) border_style = 1;
  grey = area ? ui::area_nearest_colour(area, rgb(0x646464)) : 0;
  black = 0, white = 255;
  fonts = given;
  axis_text_colour = 0xFFFFFF;
  set_background(background_name, -1);
  set_event_icons(icon_name, -1);
  // The panel always fills with grey where no background tiles it.
  fill_flag = 1;
  fill_colour = grey;
  // The legend labels start visible with a single space, which stays wherever a string turns out
  // empty. The player labels below start hidden until create_player_labels finds a band to name.
  for (int i = 0; i < 2 * LEGEND_PAIRS; ++i)
    if (!make_label(&legend[size_t(i)], 0xFFFFFF, 0, true, " ")) return 0;
  for (int i = 0; i < 2 * PLAYER_PAIRS; ++i)
    if (!make_label(&player_labels[size_t(i)], 0, 0xFFFFFF, false, "")) return 0;
  for (int k = 0; k < 6; ++k) {
    const std::string top = string_of(LEGEND_TOP[k]), bottom = string_of(LEGEND_BOTTOM[k]);
    if (!top.empty()) legend[size_t(2 * k)]->set_text(top.c_str());
    if (!bottom.empty()) legend[size_t(2 * k + 1)]->set_text(bottom.c_str());
  }
  // The 27 pixels taken off cover the margins, and the rest is split into seven cells. A width of
  // 727 gives cells of 100: labels at 31, 131 and so on, each 84 wide, which leaves room for the
  // next icon at 117.
  const int w7 = (w - 27) / 7;
  for (int k = 0; k < 7; ++k) {
    legend[size_t(2 * k)]->set_fixed_position(31 + k * w7, h - 32, w7 - 16, 16);
    legend[size_t(2 * k + 1)]->set_fixed_position(31 + k * w7, h - 20, w7 - 16, 16);
  }
  return 1;
}

void tpnl_tml::set_border(int style, const std::array<uint8_t, 6>& colours) {
  border_style = style;
  bevel = colours;
}

// The old shape is deleted before the new one loads, so a failed load leaves no background and
// draw_background fills with fill_colour. The size falls back to 16 when the frame's bounds can't
// be read.
int tpnl_tml::set_background(const char* name, int resource_id) {
  delete background;
  background = load(name, resource_id);
  background_width = background_height = 16;
  if (!background) return 0;
  frame_size(background, 0, background_width, background_height);
  return 1;
}

int tpnl_tml::set_event_icons(const char* name, int resource_id) {
  delete icons;
  icons = load(name, resource_id);
  icon_width = icon_height = 0;
  if (icons) frame_size(icons, 0, icon_width, icon_height);
  // Icon positions depend on the frame sizes of the loaded shape, so existing markers are placed
  // again. Icons can therefore be changed after a rebuild without rebuilding the columns.
  for (Marker& m : markers) {
    set_marker_text(m);
    place_marker(m);
  }
  return icons ? 1 : 0;
}

KVO_Player* tpnl_tml::player_of(int n) const {
  VORSK_Game* g = the_vorsk_game();
  return g && g->world ? g->world->get_player(n) : nullptr;
}

uint8_t tpnl_tml::get_player_color(int player, int shade) const {
  // A missing player, or a colour id outside 0 to 7, ends up as white. A shade other than 1 picks
  // the first column of SHADES.
  KVO_Player* p = player >= 0 && player <= players ? player_of(player) : nullptr;
  const int index = p ? p->get_color_id() : -1;
  const uint32_t colour = index >= 0 && index < 8 ? SHADES[index][shade == 1 ? 1 : 0] : 0xFFFFFF;
  return render_area ? ui::area_nearest_colour(render_area, rgb(colour)) : 0;
}

// A band absent at h0 stays absent across the whole column, even if the next one has height.
// Otherwise both ends are raised to at least 2 and blended: from 10 to 20 over 4 pixels, j = 1
// gives 12.5.
float tpnl_tml::interpolate(int h0, int h1, int d, int j) {
  if (h0 <= 0) return 0;
  if (h0 < 2) h0 = 2;
  if (h1 < 2) h1 = 2;
  if (d <= 1) return float(h0);
  if (j >= d) return float(h1);
  float v = float(h0) + float(j) / float(d) * float(h1 - h0);
  if (v < 1) v += 1;
  return v;
}

// ---- rebuilding ---------------------------------------------------------------------------

void tpnl_tml::rebuild() {
  // The order matters: the player count and geometry feed the scale, the scale sizes the records,
  // build_columns fills them, and the labels read the bands of column 0.
  records.clear();
  markers.clear();
  VORSK_Game* g = the_vorsk_game();
  players = g && g->world ? int(g->world->players.size()) : 0;
  // The plot starts right beside the five-pixel left axis bar, which covers x + 35 to x + 39, and
  // ends just above the bottom one. For a panel of 800 by 600 the plot is 739 by 497.
  plot_left = get_x() + 40, plot_top = get_y() + 26;
  plot_width = get_width() - 61, plot_height = get_height() - 103;
  axis_width = get_width() - 55, axis_height = get_height() - 98;
  int m = 0;
  // Slot 0 of the world's players is skipped here and in the other loops, so valid numbers run
  // from 1 to players - 1. The longest history decides the number of samples.
  for (int p = 1; p < players; ++p)
    if (auto* vp = dynamic_cast<VORSK_Player*>(player_of(p)); vp && vp->history)
      m = std::max(m, int(vp->history->get_sample_count()));
  // With no samples the scale is still made, for one sample, so that the column arithmetic has
  // something to work on; has_data keeps the bands and events from being drawn.
  if (m == 0) {
    m = 1;
    has_data = 0;
  }
  const timeline::Scale scale = timeline::make_scale(get_width(), m);
  pixels_per_sample = scale.pixels_per_sample;
  column_count = scale.columns;
  samples_to_drop = scale.drops;
  drop_ratio = scale.drop_ratio;
  // The size must match the index in record(). With 5 slots and 700 columns there are 2800
  // records, and player 2's column 0 is at 700. Clearing first makes them all start from their
  // defaults.
  if (players > 1) records.resize(size_t((players - 1) * column_count));
  build_columns();
  create_player_labels();
}

void tpnl_tml::build_columns() {
  label_interval = timeline::label_interval(column_count);
  int m = 0;
  // Indexed by player number; a null entry means no history, and that player counts as zero in
  // each column.
  std::vector<const VORSK_Player_History*> histories(size_t(std::max(players, 1)), nullptr);
  for (int p = 1; p < players; ++p)
    if (auto* vp = dynamic_cast<VORSK_Player*>(player_of(p)); vp && vp->history) {
      histories[size_t(p)] = vp->history.get();
      m = std::max(m, int(vp->history->get_sample_count()));
    }
  // True when at least one player has an event at the sample. It is handed to kept_samples so that
  // the choice of samples can take events into account.
  auto has_event = [&](int s) {
    for (const VORSK_Player_History* h : histories)
      if (h && h->find_event_at(s)) return true;
    return false;
  };
  timeline::Scale scale{pixels_per_sample, column_count, samples_to_drop, drop_ratio};
  const std::vector<int> kept = timeline::kept_samples(scale, std::max(m, 1), has_event);
  int x = plot_left;
  float carry = 0;
  const float fraction = pixels_per_sample - std::floor(pixels_per_sample);
  for (int c = 0; c < int(kept.size()) && c < column_count; ++c) {
    const int s = kept[size_t(c)];
    auto components = [&](int p, float& a, float& b) {
      a = b = 0;
      if (!histories[size_t(p)] || !histories[size_t(p)]->get_sample(0, s, a, b)) a = b = 0;
    };
    // The total is summed before any record is written, because each record stores it. Truncating
    // a + b per player, as player_total does, makes the total equal the sum of the player totals.
    int total = 0;
    for (int p = 1; p < players; ++p) {
      float a, b;
      components(p, a, b);
      total += int(a + b);
    }
    for (int p = 1; p < players; ++p) {
      float a, b;
      components(p, a, b);
      Column_Record& r = record(p, c);
      r.sample = s, r.column = c, r.column_total = total, r.player = p;
      // The parts are truncated separately and may add up to less than player_total: 1.6 and 1.6
      // give 3 in total but 1 and 1 as parts. The band's second part is therefore taken as the
      // remainder of its height.
      r.player_total = int(a + b), r.component1 = int(a), r.component2 = int(b);
      if (!histories[size_t(p)]) continue;
      for (const VORSK_History_Event& e : histories[size_t(p)]->events) {
        if (e.sample_index != s) continue;
        // Events of kinds 11 and 12 count only when their third value is exactly 1.
        if ((e.kind == 11 || e.kind == 12) && e.third != 1.0f) continue;
        r.events.push_back({e.kind, e.sample_index, e.world_time, float(e.first), float(e.second), e.third});
      }
    }
    // The time mark is stored with player 1 just to have one per labelled column. With an interval
    // of 12 the marks fall on columns 0, 12, 24 and so on.
    if (players > 1 && c % label_interval == 0) record(1, c).events.push_back({TIME_MARK, s, 0, 0, 0, 0});
    compute_band_heights(c, x);
    // The whole pixels are added each time and the fraction is saved up until it makes a pixel. At
    // 2.5 pixels per sample x moves by 2, 3, 2, 3, so the columns don't drift from the true scale.
    x += int(pixels_per_sample);
    carry += fraction;
    if (carry >= 1.0f) {
      ++x;
      carry -= 1.0f;
    }
  }
  // This has to wait until the bands of all columns are known, since the markers copy their
  // position and height.
  collect_markers();
}

void tpnl_tml::compute_band_heights(int c, int x) {
  const int H = plot_height;
  float carry = 0;
  int used = 0;
  bool any = false;
  // Without this test a column where nobody has anything would give its full height to the last
  // player.
  for (int p = 1; p < players; ++p) any = any || record(p, c).player_total > 0;
  for (int p = 1; p < players; ++p) {
    Column_Record& r = record(p, c);
    const int t = r.player_total;
    int h = 0;
    if (t > 0 && r.column_total > 0) {
      // The height is the player's share of the plot: 30 of 100 in a plot 500 high gives 150.
      // Fractions are carried to later bands, so three equal shares of 100 pixels give 33, 33 and,
      // as the last band takes the rest, 34.
      const float f = float(t) / float(r.column_total) * float(H);
      h = int(f);
      if (h > 1) {
        carry += f - float(h);
        if (carry >= 1.0f) {
          ++h;
          carry -= 1.0f;
        }
      } else {
        h = 2;   // a share too small to see still shows
      }
      // The two-pixel minimum can make the stack too tall, so a band is cut to the space left,
      // down to zero.
      if (used + h > H) h = std::max(H - used, 0);
    }
    if (p == players - 1 && any) h = H - used;   // the last band fills what is left
    r.band = {x, plot_top + used, h, 0, 0};
    if (t > 0) {
      // At least a pixel of the first part, but never more than the band (a band squeezed
      // to nothing would otherwise draw below the plot).
      r.band.first = r.component1 < 0 ? 0 : std::max(1, int(std::lround(float(r.component1) / float(t) * float(h))));
      r.band.first = std::min(r.band.first, h);
      r.band.second = h - r.band.first;
    }
    used += h;
  }
}

// Turns the events in the records into markers that carry their own copy of the band's geometry,
// so drawing them needs no records. They go column by column, so where icons overlap, the later
// column lies on top.
void tpnl_tml::collect_markers() {
  markers.clear();
  for (int c = 0; c < column_count; ++c)
    for (int p = 1; p < players; ++p) {
      Column_Record& r = record(p, c);
      KVO_Player* owner = player_of(p);
      for (Event_Copy& e : r.events) {
        Marker m;
        m.event = e;
        m.sample = e.sample;
        m.x = r.band.x, m.y = r.band.y, m.height = r.band.height;
        m.civilization = uint8_t(owner ? owner->civilization : 0);
        m.player = uint8_t(p);
        m.column_total = r.column_total;
        set_marker_text(m);
        place_marker(m);
        markers.push_back(std::move(m));
      }
      r.events.clear();   // the markers hold them now
    }
}

void tpnl_tml::set_marker_text(Marker& m) const {
  if (m.event.kind != TIME_MARK) return;
  char number[52];
  std::snprintf(number, sizeof number, "%ld", long(m.column_total));
  m.number_text = number;
  VORSK_Game* g = the_vorsk_game();
  const auto* w = g ? dynamic_cast<const VORSK_World*>(g->world) : nullptr;
  const int period = w ? w->history_interval() : 0;
  // The sample number times the world's history interval is the game time passed on: interval 30
  // and sample 12 give 360. Without a world of the expected type the time is 0.
  m.time_text = timeline::time_text(period * m.sample);
}

void tpnl_tml::place_marker(Marker& m) const {
  // Cleared first, so that each early return below leaves the marker without an icon; draw_events
  // checks this flag.
  m.placed = false;
  const int frame = icon_frame(m.event.kind);
  if (frame < 0) return;
  int w = 16, h = 16;
  if (icons) frame_size(icons, frame, w, h);
  if (!icons || icons->frame_count() <= 0 || frame >= icons->frame_count() || w <= 0 || h <= 0) return;
  // The icon may be at most two pixels taller than its band and must not stick out at the sides of
  // the plot. A 16 by 16 icon needs a band of at least 14 and a centre at least 8 pixels from the
  // plot's left edge.
  if (h > m.height + 2 || m.x - w / 2 < plot_left || m.x + w / 2 > plot_left + plot_width) return;
  m.icon_x = m.x - w / 2;
  m.icon_y = m.y + m.height / 2 - h / 2;
  // Kind 9 keeps the height of one line of fonts[1] free below its icon. With the plot ending at
  // 500, a font 12 high and an icon 16 high, the icon goes no lower than 471.
  if (m.event.kind == 9 && m.icon_y + h + 1 + fonts[1].height > plot_top + plot_height)
    m.icon_y = plot_top + plot_height - fonts[1].height - h - 1;
  m.placed = true;
}

void tpnl_tml::create_player_labels() {
  if (column_count <= 0) return;
  for (int p = 1; p < players && p <= PLAYER_PAIRS; ++p) {
    KVO_Player* owner = player_of(p);
    const Band& b = record(p, 0).band;
    // Labels are placed by the first column, so a player without a band there is passed over.
    if (!owner || b.height <= 0) continue;
    pnl_txt* civ = player_labels[size_t(2 * (p - 1))];
    pnl_txt* name = player_labels[size_t(2 * (p - 1) + 1)];
    if (!civ || !name) continue;
    name->set_text(owner->name.c_str());
    name->set_active(1);
    civ->set_text(chat::civilization_text(*owner).substr(0, 128).c_str());
    civ->set_active(1);
    // Band positions include the panel's own y, while the labels are placed relative to the panel,
    // hence the subtraction. The two 16-pixel lines are centred on the band: offset 26 and height
    // 100 put the name at 60 and the civilisation at 76.
    const int y = b.y - get_y() + (b.height - 32) / 2;
    name->set_fixed_position(6, y, 170, 16);
    civ->set_fixed_position(6, y + 16, 170, 16);
  }
}

// ---- drawing ------------------------------------------------------------------------------

void tpnl_tml::draw() {
  // The steps paint from back to front, so their order decides what covers what. Each takes and
  // releases the area lock itself, and text is written only after the release.
  panel::draw();
  if (!render_area || !active) return;
  begin_draw(0);
  draw_background();
  draw_border();
  draw_axis();
  draw_bands();
  draw_events();
  draw_legend();
  end_draw();
}

void tpnl_tml::draw_background() {
  const int L = get_x(), T = get_y(), W = get_width(), H = get_height();
  if (background) {
    if (!ui::area_lock(render_area, "tpnl_tml::draw_background")) return;
    // Rounds up so that a partial tile covers the remainder: a width of 800 with tiles of 128
    // takes 7. The max keeps a zero tile size from dividing by zero.
    const int across = background_width >= W ? 1 : (W + background_width - 1) / std::max(background_width, 1);
    const int down = background_height >= H ? 1 : (H + background_height - 1) / std::max(background_height, 1);
    for (int i = 0; i < across; ++i)
      for (int j = 0; j < down; ++j)
        ui::shape_draw(render_area, background, 0, L + i * background_width, T + j * background_height);
  } else {
    if (!ui::area_lock(render_area, "tpnl_tml::draw_background2")) return;
    ui::area_fill(render_area, {L, T, L + W - 1, T + H - 1}, fill_colour);
  }
  ui::area_unlock(render_area);
}

void draw_border_style(KVO_Draw_Area* area, const ui::Rect& r, int style, const std::array<uint8_t, 6>& c,
                       uint8_t outline) {
  // Styles 5 to 7 are 2 to 4 with the colours passed in reverse order, which swaps the light and
  // shaded sides. The narrower bevels use the outer entries of the array and leave out the middle
  // ones.
  switch (style) {
    case 1: ui::area_draw_rect(area, r, outline); break;
    case 2: ui::area_draw_bevel1(area, r, c[5], c[0]); break;
    case 5: ui::area_draw_bevel1(area, r, c[0], c[5]); break;
    case 3: ui::area_draw_bevel2(area, r, c[5], c[4], c[1], c[0]); break;
    case 6: ui::area_draw_bevel2(area, r, c[0], c[1], c[4], c[5]); break;
    case 4: ui::area_draw_bevel3(area, r, c[5], c[4], c[3], c[2], c[1], c[0]); break;
    case 7: ui::area_draw_bevel3(area, r, c[0], c[1], c[2], c[3], c[4], c[5]); break;
    default: break;
  }
}

void tpnl_tml::draw_border() {
  // Style 0 is tested first so that the lock isn't taken for nothing; the return after a failed
  // lock needs no unlock.
  if (border_style == 0 || !ui::area_lock(render_area, "tpnl_tml::draw_border")) return;
  const ui::Rect r{get_x(), get_y(), get_x() + get_width() - 1, get_y() + get_height() - 1};
  draw_border_style(render_area, r, border_style, bevel, border_colour);
  ui::area_unlock(render_area);
}

void tpnl_tml::draw_axis() {
  const int L = get_x(), T = get_y(), A = axis_width, H = axis_height;
  if (ui::area_lock(render_area, "tpnl_tml::draw_axis")) {
    // The rectangles include their end pixels. The top and right edges are single black lines, and
    // the left and bottom ones white bars five pixels wide.
    ui::area_fill(render_area, {L + 35, T + 25, L + A + 34, T + 25}, black);
    ui::area_fill(render_area, {L + A + 34, T + 25, L + A + 34, T + H + 25}, black);
    ui::area_fill(render_area, {L + 35, T + H + 21, L + A + 34, T + H + 25}, white);
    ui::area_fill(render_area, {L + 35, T + 25, L + 39, T + H + 25}, white);
    ui::area_fill(render_area, {L + 10, T + 25, L + 35, T + 26}, white);
    ui::area_unlock(render_area);
  }
  ui::Text_Context dc(render_area, "tpnl_tml::draw_axis");
  if (!dc.ok()) return;
  dc.select_font(fonts[0].font);
  // The first two texts stand on the same rows, 29 and 44 below, as the totals and times that
  // draw_events writes, so they head those rows. Move them together.
  const struct {
    int id, x, y;
  } texts[] = {{11351, L + 8, T + H + 29}, {11350, L + 8, T + H + 44}, {11364, L + 10, T + 6}};
  for (const auto& t : texts)
    if (const std::string s = string_of(t.id); !s.empty()) dc.text_out(t.x, t.y, s, axis_text_colour);
}

void tpnl_tml::draw_bands() {
  // record(1, c) needs at least one real player, which means two slots.
  if (!has_data || column_count <= 0 || players < 2) return;
  if (!ui::area_lock(render_area, "tpnl_tml::new_draw_timeline")) return;
  const int bottom = plot_top + plot_height;
  for (int c = 0; c < column_count; ++c) {
    const int x = record(1, c).band.x;
    const bool last = c == column_count - 1;
    // A column reaches to the start of the next, and the last one to the right edge of the plot.
    int d = last ? plot_left + plot_width - x : record(1, c + 1).band.x - x;
    // Below one pixel per sample several columns can start on the same pixel. The earlier ones are
    // skipped and the last to start there is drawn; the final column gets at least one pixel.
    if (d < 1) {
      if (!last) continue;
      d = 1;
    }
    if (pixels_per_sample <= 1.0f) {
      for (int p = 1; p < players; ++p) {
        const Band& b = record(p, c).band;
        if (b.first > 0) ui::area_draw_vline(render_area, x, b.y, b.y + b.first - 1, get_player_color(p, 0));
        if (b.height - b.first > 0)
          ui::area_draw_vline(render_area, x, b.y + b.first, b.y + b.height - 1, get_player_color(p, 1));
      }
      continue;
    }
    // Wider columns: every pixel column between two samples is interpolated.
    for (int j = 0; j < d; ++j) {
      float carry = 0;
      int y = plot_top;
      for (int p = 1; p < players; ++p) {
        const Band& b = record(p, c).band;
        // The last column has no successor and blends with itself, so it runs level to the edge.
        const Band& n = last ? b : record(p, c + 1).band;
        const float v = interpolate(b.height, n.height, d, j);
        int h = int(v);
        carry += v - float(h);   // the fractions add up, so the stack keeps its height
        if (carry >= 1.0f) {
          ++h;
          carry -= 1.0f;
        }
        if (y + h > bottom) h = bottom - y;
        // The last player takes whatever is left, so rounding leaves no gap at the bottom of the
        // plot.
        if (p == players - 1) h = bottom - y;
        if (h <= 0) continue;
        // The first part is blended like the height, kept visible for at least a pixel when the
        // next column has one, and then cut to the band.
        int first = int(interpolate(b.first, n.first, d, j));
        if (first < 1 && n.first > 0) first = 1;
        if (first > h) first = h;
        if (first > 0) ui::area_draw_vline(render_area, x + j, y, y + first - 1, get_player_color(p, 0));
        if (h - first > 0) ui::area_draw_vline(render_area, x + j, y + first, y + h - 1, get_player_color(p, 1));
        y += h;
      }
    }
  }
  ui::area_unlock(render_area);
}

void tpnl_tml::draw_events() {
  if (!has_data) return;
  if (ui::area_lock(render_area, "tpnl_tml::new_draw_special_event")) {
    for (const Marker& m : markers) {
      // Kinds 0 to 2 also get a black line through the whole band, even where the icon didn't fit.
      if (m.event.kind <= 2 && m.height > 0) ui::area_draw_vline(render_area, m.x, m.y, m.y + m.height - 1, black);
      if (m.placed && icons) ui::shape_draw(render_area, icons, icon_frame(m.event.kind), m.icon_x, m.icon_y);
    }
    ui::area_unlock(render_area);
  }
  ui::Text_Context dc(render_area, "tpnl_tml::new_draw_special_event");
  if (!dc.ok()) return;
  dc.select_font(fonts[1].font);
  const int T = get_y(), H = axis_height;
  for (const Marker& m : markers) {
    if (m.event.kind != TIME_MARK) continue;
    // Moves the text left by about half its width, using the axis font's width: four digits of 7
    // pixels shift it by 14, plus 2. The time below starts at the same x.
    const int x = m.x - int(m.number_text.size()) / 2 * fonts[0].width - 2;
    if (x <= 176) continue;   // it would run into the player labels
    dc.text_out(x, T + H + 29, m.number_text, axis_text_colour);
    dc.text_out(x, T + H + 44, m.time_text, axis_text_colour);
  }
}

void tpnl_tml::draw_legend() {
  if (!icons || icons->frame_count() <= 0 || !ui::area_lock(render_area, "tpnl_tml::draw_legend")) return;
  // The same cell width as in setup, so that each icon stays beside its label; a change here needs
  // the same change there.
  const int w7 = (get_width() - 27) / 7;
  for (int k = 0; k < 7; ++k)
    ui::shape_draw(render_area, icons, LEGEND_FRAMES[k], get_x() + 17 + k * w7, get_y() + get_height() - 26);
  ui::area_unlock(render_area);
}

tpnl_tml* create_timeline_panel(panel* parent, int x, int y, int width, int height, const std::array<int, 4>& ids) {
  if (!parent) return nullptr;
  std::array<tpnl_tml::Font, 4> fonts{};
  for (size_t i = 0; i < 4; ++i) fonts[i].font = ui::host::get_font(ids[i] < 0 ? 13 : ids[i], &fonts[i].width, &fonts[i].height);
  // The empty names mean the panel starts without a background or icons; these can be set later. A
  // failed setup is deleted here together with the labels it had made.
  auto* t = new tpnl_tml();
  if (t->error || !t->setup(parent->get_render_area(), parent, x, y, width, height, fonts, "", "", 0, 0, 0, 0)) {
    delete t;
    return nullptr;
  }
  t->rebuild();
  return t;
}
