// Message panels: showing, hiding by time, voices and the shared queue, the image buffer.
#include "ui/pnl_msg.h"

#include <cstring>
#include <utility>

#include "media/kvo_draw_area.h"
#include "media/kvo_draw_system.h"
#include "ui/render_area.h"

using namespace ui;

namespace {
// A voice name comes from scenario data: only a plain name may become a file name.
bool plain_name(const std::string& n) {
  // Two dots anywhere refuse the name, so "a..b" fails as well as "..".
  if (n.empty() || n == "." || n.find("..") != std::string::npos) return false;
  // Without separators or a colon the name cannot point to another folder or drive once
  // start_voice puts it after "scenario\".
  for (char c : n)
    if (c == '\\' || c == '/' || c == ':') return false;
  return true;
}
}  // namespace

pnl_msg::pnl_msg(Font_Ref f, int fw, int fh) : font(f), font_width(fw), font_height(fh) {
  mouse_actions = 0;
  // A message panel starts inactive; showing a message activates it and hide turns it off again.
  active = 0;
}

pnl_msg::~pnl_msg() {
  // A voice of -1 means none is open. The panel owns an open voice and must close it through the
  // hook.
  if (voice != -1 && host::app_hooks().close_voice) host::app_hooks().close_voice(voice);
}

size_t pnl_msg::queue_size() const { return queue.size(); }

bool pnl_msg::any_speaking() const {
  // This panel and its two linked ones share one turn to speak, so show_message queues while any
  // of the three has a voice.
  return speaking() || (linked1 && linked1->speaking()) || (linked2 && linked2->speaking());
}

void pnl_msg::set_font(Font_Ref f, int w, int h) {
  // Only the font is compared, so a new width or height with the same font is not taken over.
  if (f == font) return;
  font = f;
  font_width = w;
  font_height = h;
  // Makes draw render the image buffer again, since it still holds the text in the old font.
  full_redraw = 1;
  set_redraw(1);
}

void pnl_msg::start_voice(const std::string& name) {
  auto& h = host::app_hooks();
  if (name.empty() || !h.open_voice || !plain_name(name)) return;
  // The mp3 is tried first, then the wav. If neither opens, the message simply appears without a
  // voice. An earlier handle is not closed here: show_message gets this far only when nobody in
  // the group is speaking.
  int v = h.open_voice(("scenario\\" + name + ".mp3").c_str());
  if (v == -1) v = h.open_voice(("scenario\\" + name + ".wav").c_str());
  if (v != -1) {
    voice = v;
    voice_check_time = host::now_ms();
  }
}

void pnl_msg::show_message(int k, const char* t, uint8_t c, uint8_t o, Font_Ref f, int fw, int fh, int dt,
                           const char* voice_name, int sound) {
  std::string new_text = t ? t : "";
  // Cut before the comparison below, because the stored text was cut the same way and a longer one
  // would never match it.
  if (new_text.size() > 511) new_text.resize(511);
  std::string vname = voice_name ? voice_name : "";
  // Repeating the message on show does nothing, unless it brings a different voice. A change of
  // colour alone is ignored here too; set_colour is the way to do that.
  if (shown && k == message_kind && new_text == text && (!f || f == font)) {
    std::string cut = vname.substr(0, 259);
    if (vname.empty() || cut == last_voice) return;
  }
  // While the group speaks, the message waits in this panel's own queue with its arrival time, and
  // show_next_queued picks it up when a voice ends or is cleared.
  if (any_speaking()) {
    pnl_msg_waiting w;
    w.time = host::now_ms();
    w.kind = k;
    w.text = new_text;
    w.voice = vname.substr(0, 32);
    w.sound = sound;
    w.display_time = dt;
    w.font = f;
    w.font_width = fw;
    w.font_height = fh;
    w.colour = c;
    w.outline = o;
    queue.push_back(std::move(w));
    return;
  }
  if (f) {
    font = f;
    font_width = fw;
    font_height = fh;
  }
  message_kind = k;
  text = new_text;
  last_voice = vname.substr(0, 259);
  // Goes up once for a message really shown, not for a repeat or one put in the queue.
  ++counter;
  shown = 1;
  show_time = host::now_ms();
  // A display time of zero or less keeps the one used before.
  if (dt > 0) display_time = dt;
  colour = c;
  outline_colour = o;
  text_message = 1;
  // Rendering has to come after the text, font and colours are set, and before the panel is
  // uncovered.
  if (buffer) render_to_image_buffer();
  set_active(1);
  set_redraw(1);
  uncover();
  if (sound >= 0) host::play_sound_index(sound);
  start_voice(vname);
}

void pnl_msg::set_colour(uint8_t c) {
  if (colour == c && text_message) return;
  colour = c;
  // Switches to palette colours, so a picture message given a colour here is drawn without its
  // pictures from then on.
  text_message = 1;
  if (buffer) render_to_image_buffer();
  set_redraw(1);
  if (active) uncover();
  else if (parent) parent->set_redraw(1);
}

// Picture messages do not wait for voices: they appear at once and leave the queue and any running
// voice alone. The shapes are kept as plain pointers and used again at later redraws, so they must
// outlive the message.
void pnl_msg::show_picture_message(int k, const char* t, Rgb trgb, Rgb orgb, Font_Ref f, int fw, int fh,
                                   KVO_Shape* p1, int f1, KVO_Shape* p2, int f2) {
  std::string new_text = t ? t : "";
  if (new_text.size() > 511) new_text.resize(511);
  if (shown && k == message_kind && new_text == text && (!f || f == font) && p1 == picture1 && p2 == picture2 &&
      f1 == frame1 && f2 == frame2 && trgb == text_rgb && orgb == outline_rgb)
    return;
  if (f) {
    font = f;
    font_width = fw;
    font_height = fh;
  }
  message_kind = k;
  text = new_text;
  ++counter;
  shown = 1;
  show_time = host::now_ms();
  picture1 = p1;
  picture2 = p2;
  frame1 = f1;
  frame2 = f2;
  text_rgb = trgb;
  outline_rgb = orgb;
  text_message = 0;
  if (buffer) render_to_image_buffer();
  set_active(1);
  set_redraw(1);
  uncover();
}

// Hiding does not stop the voice; it plays on, and handle_idle still watches for its end. The
// parent is redrawn to restore what lay under the message.
void pnl_msg::hide() {
  shown = 0;
  show_time = 0;
  set_active(0);
  set_redraw(1);
  if (parent) parent->set_redraw(1);
  rendered = 0;
}

int pnl_msg::handle_idle() {
  const uint32_t now = host::now_ms();
  // Only kinds 1, 3 and 4 run out by time, and not while this panel speaks. With a display time of
  // 4000 and a voice of 6 seconds, the text stays until the voice has been found finished.
  if (shown && active && !speaking() && (message_kind == 1 || message_kind == 3 || message_kind == 4) &&
      now - show_time >= uint32_t(display_time))
    hide();
  // The voice is polled at most once a second. When it has ended, or no hook can tell, it is
  // closed and the next waiting message gets its turn.
  if (speaking() && now - voice_check_time >= 1000) {
    voice_check_time = now;
    auto& h = host::app_hooks();
    if (!h.voice_playing || !h.voice_playing(voice)) {
      if (h.close_voice) h.close_voice(voice);
      voice = -1;
      show_next_queued();
    }
  }
  return 0;
}

int pnl_msg::clear_message() {
  if (shown) hide();
  rendered = 0;
  // The result is -1 when there was no voice to stop, and the queues are then left as they are.
  // Otherwise the voice is closed, the next message is shown and the result is 0.
  if (voice == -1) return -1;
  if (host::app_hooks().close_voice) host::app_hooks().close_voice(voice);
  voice = -1;
  show_next_queued();
  return 0;
}

void pnl_msg::show_next_queued() {
  pnl_msg* owners[3] = {this, linked1, linked2};
  pnl_msg* best = nullptr;
  // Picks the oldest front entry of the three queues; each queue is in order of arrival, so the
  // fronts are enough. The signed difference survives a clock wrap: 0xFFFFFFF0 against 0x10 gives
  // -32, so the first is older. On a tie this panel goes before linked1 and linked2.
  for (pnl_msg* p : owners)
    if (p && !p->queue.empty() && (!best || int32_t(p->queue.front().time - best->queue.front().time) < 0)) best = p;
  if (!best) return;
  // Taken out of the queue before anything else is called, so a nested call cannot find the same
  // entry again.
  pnl_msg_waiting w = std::move(best->queue.front());
  best->queue.erase(best->queue.begin());
  // Hiding first clears shown; otherwise show_message would take a queued repeat of the same text
  // for a duplicate and drop it.
  if (best->shown) best->hide();
  best->rendered = 0;
  if (best->voice != -1) {
    if (host::app_hooks().close_voice) host::app_hooks().close_voice(best->voice);
    best->voice = -1;
    best->show_next_queued();
  }
  best->show_message(w.kind, w.text.c_str(), w.colour, w.outline, w.font, w.font_width, w.font_height, w.display_time,
                     w.voice.c_str(), w.sound);
}

unsigned pnl_msg::format_flags(int text_width) const {
  unsigned f = 0;
  // Kinds 1 and 5 fix their own alignment, whatever the panel's wrap and alignment settings say.
  if (message_kind == 1) return Text_Context::DT_SINGLELINE | Text_Context::DT_CENTER;
  if (message_kind == 5) return Text_Context::DT_SINGLELINE | Text_Context::DT_RIGHT;
  // Wrapping starts only when the text is wider than the drawing box, which is the panel less one
  // pixel on either side: above 198 for a width of 200.
  f = (word_wrap && text_width > width - 2) ? Text_Context::DT_WORDBREAK : Text_Context::DT_SINGLELINE;
  if (horizontal_alignment == 4) f |= Text_Context::DT_CENTER;
  else if (horizontal_alignment == 3) f |= Text_Context::DT_RIGHT;
  if (vertical_alignment == 4) f |= Text_Context::DT_VCENTER;
  else if (vertical_alignment == 1) f |= Text_Context::DT_BOTTOM;
  return f;
}

// Draws the outlined text (four diagonal copies in the outline colour, then the text) in
// the box laid out as for the buffer, with (ox, oy) added.
void pnl_msg::layout_and_draw(KVO_Draw_Area* target, int ox, int oy, bool) {
  int cx = 0, cy = 0;
  {
    Text_Context dc(target, "pnl_msg::draw");
    if (!dc.ok()) return;
    dc.select_font(font);
    dc.extent(text, &cx, &cy);
    // Palette colours are looked up in render_area even when the target is the image buffer.
    const Rgb fg = text_message ? area_palette_colour(render_area, colour) : text_rgb;
    const Rgb bg = text_message ? area_palette_colour(render_area, outline_colour) : outline_rgb;
    const unsigned flags = format_flags(cx);
    // The box is one pixel smaller on every side, which leaves room for the shifted outline
    // copies.
    Rect box{ox + 1, oy + 1, ox + width - 1, oy + height - 1};
    if (message_kind == 2 && target) area_fill(target, {ox, oy, ox + width - 1, oy + height - 1}, 0);
    static const int d[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    for (const auto& o : d)
      dc.draw_text(text, {box.left + o[0], box.top + o[1], box.right + o[0], box.bottom + o[1]}, flags, bg);
    dc.draw_text(text, box, flags, fg);
  }
  // Drawn straight onto the area, the pictures go where the buffer would have put them.
  if (target != buffer.get()) {
    const Rect block = text_block(cx, cy);
    draw_pictures(target, ox + block.left, oy + block.top);
  }
}

// Where the text goes in the panel, for a text cx by cy pixels.
Rect pnl_msg::text_block(int cx, int cy) const {
  const bool wraps = (format_flags(cx) & Text_Context::DT_WORDBREAK) != 0;
  int bw = (message_kind == 1 || message_kind == 5) ? cx + 2 : cx + 1;
  int bh = (message_kind == 1 || message_kind == 5) ? cy + 2 : cy + 1;
  // The extent was measured on one line, so it says nothing about wrapped text; the whole panel is
  // taken instead.
  if (wraps) {
    bw = width;
    bh = height;
  }
  const bool centred = message_kind == 1 || horizontal_alignment == 4;
  const bool right = message_kind == 5 || horizontal_alignment == 3;
  // For kind 5 with width 300 and cx 98, bw is 100 and bx is 300 - 100 - 1 = 199, so the block
  // covers 199 to 298, both included.
  int bx = centred ? (width - bw) / 2 - 1 : right ? width - bw - 1 : 0;
  int by = 0;
  if (vertical_alignment == 4 && height - bh > 1) by = (height - bh) / 2 - 1;
  else if (vertical_alignment == 1 && bh < height) by = height - bh - 1;
  // Unwrapped text wider than the panel would start left of it.
  if (bx < 0) bx = 0;
  return {bx, by, bx + bw - 1, by + bh - 1};
}

// A picture message's frames go left of the text, the second left of the first, each with its
// right edge 4 pixels short of what is already drawn and its top 6 pixels below the text's.
// Returns the new left edge of what was drawn.
int pnl_msg::draw_pictures(KVO_Draw_Area* target, int left, int top) {
  if (text_message) return left;
  const std::pair<KVO_Shape*, int> pictures[2] = {{picture1, frame1}, {picture2, frame2}};
  for (const auto& [shape, frame] : pictures) {
    int l = 0, t = 0, r = 0, b = 0;
    // A missing shape or frame is skipped without moving left, so the second picture takes the
    // first one's place.
    if (!shape || !shape_frame_bounds(shape, frame, &l, &t, &r, &b)) continue;
    const int w = r - l + 1;
    const int frame_left = left - 4 - w;
    // The bounds' l and t are taken off because a frame need not start at its shape's origin. With
    // left 100 and bounds 2 to 21, w is 20 and the frame starts at 76, drawn at 74; it ends at 95,
    // leaving 96 to 99 free.
    if (target) shape_draw(target, shape, frame, frame_left - l, top + 6 - t);
    left = frame_left;
  }
  return left;
}

int pnl_msg::render_to_image_buffer() {
  if (!buffer) return rendered = 0;
  area_fill(buffer.get(), image_rect, 1);
  // An empty text still counts as rendered, with a tiny rectangle, and no pictures are drawn for
  // it.
  if (text.empty()) {
    text_rect = {0, 0, 1, 1};
    screen_rect = {x, y, x, y};
    return rendered = 1;
  }
  int cx = 0, cy = 0;
  {
    Text_Context dc(buffer.get(), "pnl_msg::render_to_image_buffer");
    if (!dc.ok()) return rendered = 0;
    dc.select_font(font);
    dc.extent(text, &cx, &cy);
  }
  text_rect = text_block(cx, cy);
  if (text_rect.right > image_rect.right) text_rect.right = image_rect.right;
  if (text_rect.bottom > image_rect.bottom) text_rect.bottom = image_rect.bottom;
  layout_and_draw(buffer.get(), 0, 0, false);
  // layout_and_draw leaves the pictures out when it draws into the buffer. They are added here so
  // that text_rect can grow to the left and draw copies them along with the text.
  text_rect.left = draw_pictures(buffer.get(), text_rect.left, text_rect.top);
  if (text_rect.left < 0) text_rect.left = 0;
  // The same rectangle in area coordinates, which draw and get_rect both rely on; it must follow
  // every change to text_rect.
  screen_rect = {text_rect.left + x, text_rect.top + y, text_rect.right + x, text_rect.bottom + y};
  return rendered = 1;
}

void pnl_msg::set_rect(int px, int py, int w, int h) {
  panel::set_rect(px, py, w, h);
  if (render_area && render_area->system &&
      (!buffer || buffer_width < w || buffer_height < h || px + buffer_width >= area_width(render_area))) {
    buffer = std::make_unique<KVO_Draw_Area>("message panel", 1);
    if (w > 0 && h > 0 && buffer->init(render_area->system, w, h, 0, 0)) {
      buffer_width = w;
      buffer_height = h;
      image_rect = {0, 0, w - 1, h - 1};
    } else {
      // Without a buffer the panel still works, as draw then writes straight onto the area. The
      // next set_rect tries again.
      buffer.reset();
      buffer_width = buffer_height = -1;
    }
  }
  text_rect = image_rect;
  full_redraw = 1;
  set_redraw(1);
}

void pnl_msg::get_rect(Rect* out) {
  if (!out) return;
  // While a buffered message is on show, only the part it really covers is reported, not the whole
  // panel.
  if (buffer && render_area && clip_non_empty && active && shown) *out = screen_rect;
  else *out = rect;
}

void pnl_msg::draw() {
  redraw_level = 0;
  if (!render_area || !clip_non_empty || !active || !shown) return;
  begin_draw(0);
  if (rendered && buffer) {
    // A full redraw renders the buffer again first (after a display or size change).
    if (full_redraw) {
      render_to_image_buffer();
      full_redraw = 0;
    }
    // Only the rectangle around the text and pictures is copied, so the rest of the panel leaves
    // the area as it was.
    area_copy_from(render_area, buffer.get(), text_rect, screen_rect.left, screen_rect.top, 1);
  } else {
    layout_and_draw(render_area, x, y, false);
  }
  end_draw();
}
