// The skinned controls.
#include "launcher/clt_controls.h"

#include "launcher/clt_image_filter.h"
#include "launcher/clt_sound.h"
#include "platform/true_colour_window.h"

namespace {

// Gives the skinned controls their mouse handling and drawing, and builds the factory records that
// make them. A press takes the host's capture and a release gives it back, with a flag in each
// control marking the time between. Button events change a state and invalidate the bounds; Draw
// later picks the look from that state. A click or an activation leaves through RouteCommand. The
// buttons draw into a target buffer that may cover just part of the window, so they subtract the
// origin of its area from their own position. Pictures, cells and text must be set before Draw has
// anything to show.
platform::Window host_window(CltHost* host) {
  auto* window_host = dynamic_cast<CltWindowHost*>(host);
  return window_host ? window_host->Window() : platform::Window{};
}

template <class Control>
CltControl* make(CltControl* parent, const CltRect& bounds, std::uint32_t flags, std::uint32_t id) {
  // Ownership passes to the tree only if Create succeeds; otherwise the object is deleted here and
  // the caller gets null.
  auto* control = new Control;
  if (control->Create(parent, bounds, flags, id)) return control;
  delete control;
  return nullptr;
}

}  // namespace

const CltControlClass CLT_PICTURE_CLASS{&make<CltPicture>}, CLT_IMAGE_BUTTON_CLASS{&make<CltImageButton>},
    CLT_TITLE_BAR_CLASS{&make<CltTitleBar>}, CLT_TEXT_BUTTON_CLASS{&make<CltTextButton>};

// ---- Dragging the host's window -------------------------------------------------------------

void CltDragControl::OnLButtonDown(std::uintptr_t keys, std::int32_t x, std::int32_t y) {
  (void)keys;
  // A second press during a drag must not move the grab point, and dragging stays off until
  // EnableDrag(true).
  if (m_bDragging || !m_bDragEnabled) return;
  // Two captures are taken: the platform's for the window and the host's for this control.
  // OnLButtonUp gives up both.
  platform::set_capture(host_window(m_pHost));
  m_pHost->SetCapture(this);
  m_nGrabX = x, m_nGrabY = y;
  m_bDragging = true;
}

void CltDragControl::OnMouseMove(std::uintptr_t keys, std::int32_t x, std::int32_t y) {
  (void)keys;
  if (!m_bDragging) return;
  const platform::Window w = host_window(m_pHost);
  const platform::Point r = platform::window_position(w);
  // The grab point stays fixed because x and y are relative to the window, which moves along.
  // Grabbed at (40, 10), a pointer at (45, 12) moves a window from (100, 100) to (105, 102), where
  // the same pointer reads (40, 10) again.
  platform::make_borderless_at(w, r.x + x - m_nGrabX, r.y + y - m_nGrabY);
}

void CltDragControl::OnLButtonUp(std::uintptr_t keys, std::int32_t x, std::int32_t y) {
  (void)keys, (void)x, (void)y;
  if (!m_bDragging) return;
  platform::release_capture();
  m_pHost->ReleaseCapture();
  m_bDragging = false;
}

// ---- Picture --------------------------------------------------------------------------------

void CltPicture::SetBitmap(CltBitmapView& view, std::int32_t x, std::int32_t y) {
  m_Picture.Share(view);
  m_Picture.SetSource(x, y);
}

void CltPicture::Draw(CltBitmapView& target, const CltRect& clip) {
  (void)clip;
  target.Blit(m_rcBounds, m_Picture);
}

// ---- Buttons --------------------------------------------------------------------------------

void CltButton::SetState(std::int32_t state) {
  m_nState = state;
  Invalidate(m_rcBounds);
}

void CltButton::OnFocusChanged(bool gained) {
  // Sets the state directly, so the look follows the focus even while the button is held. The
  // sound plays on losing the focus as well as on gaining it.
  m_nState = gained ? HIGHLIGHTED : NORMAL;
  if (!m_strSound.empty()) clt_PlaySound(m_strSound.c_str(), CLT_SND_FILENAME | CLT_SND_NOSTOP | CLT_SND_ASYNC);
  Invalidate(m_rcBounds);
}

void CltButton::OnLButtonDown(std::uintptr_t keys, std::int32_t x, std::int32_t y) {
  (void)keys, (void)x, (void)y;
  m_bPressed = true;
  SetState(PRESSED);
  m_pHost->SetCapture(this);
}

void CltButton::OnLButtonUp(std::uintptr_t keys, std::int32_t x, std::int32_t y) {
  (void)keys;
  m_bPressed = false;
  // A release outside the bounds cancels the click: the look is updated and the capture dropped,
  // but no command is sent.
  const bool inside = HitTest(x, y);
  SetState(inside || TestFlag(CLT_FOCUSABLE) ? HIGHLIGHTED : NORMAL);
  m_pHost->ReleaseCapture();
  // Must stay last. The command may remove this button, so the state and the capture are settled
  // before it and no member is touched after it.
  if (inside) RouteCommand(m_nId, this);
}

void CltButton::OnMouseEnter() {
  // A held button coming back under the pointer looks pressed again. A focusable one otherwise
  // only asks for the focus, and its highlight and sound come from OnFocusChanged.
  if (m_bPressed) SetState(PRESSED);
  else if (TestFlag(CLT_FOCUSABLE)) SetFocused(true);
  else SetState(HIGHLIGHTED);
}

void CltButton::OnMouseLeave() {
  // A focusable button that is not held keeps its look when the pointer leaves, since its
  // highlight belongs to the focus. A plain one held down falls back to highlighted, and to normal
  // when not held.
  if (TestFlag(CLT_FOCUSABLE)) {
    if (m_bPressed) SetState(HasFocus() ? HIGHLIGHTED : NORMAL);
  } else {
    SetState(m_bPressed ? HIGHLIGHTED : NORMAL);
  }
}

void CltButton::OnActivate() { RouteCommand(m_nId, this); }

void CltImageButton::SetCells(CltBitmapView& view, const CltImage* geometry, Cell normal, Cell highlighted,
                              Cell pressed) {
  m_Picture.Share(view);
  m_pGeometry = geometry;
  m_Cells[0] = normal, m_Cells[1] = highlighted, m_Cells[2] = pressed;
}

void CltImageButton::SetPosition(std::int32_t x, std::int32_t y) {
  CltRect r;
  if (m_pGeometry) r = m_pGeometry->GetCellRect(m_Cells[0].x, m_Cells[0].y);
  // Moves the normal cell's rectangle so that its corner lands on (x, y), keeping its size. A cell
  // at (64, 32) placed at (10, 20) is offset by (-54, -12). SetCells must have run first, as it
  // supplies the geometry and the cell.
  r.Offset(x - r.left, y - r.top);
  m_rcCell = r;
  SetBounds(r);
}

void CltImageButton::Draw(CltBitmapView& target, const CltRect& clip) {
  (void)clip;
  const CltImage* picture = m_Picture.Image();
  CltImage* into = target.Image();
  if (!picture || !picture->m_pBits || !into) return;
  // States 1, 2 and 3 map to cells 0, 1 and 2; anything else falls back to the normal cell.
  const Cell cell = m_Cells[m_nState == HIGHLIGHTED ? 1 : m_nState == PRESSED ? 2 : 0];
  const CltRect s = picture->GetCellRect(cell.x, cell.y);
  // The key colour: column 0 of the second row as the picture is seen.
  std::uint32_t key = 0;
  // Bytes 10, 20, 30, FF (hex) in memory give the key 0xFF302010. The last byte is widened before
  // its shift because FF shifted by 24 does not fit a signed int. Without such a pixel the key
  // stays 0.
  if (const std::uint8_t* k = picture->PixelAddress(0, 1))
    key = k[0] | k[1] << 8 | k[2] << 16 | static_cast<std::uint32_t>(k[3]) << 24;
  const auto filter = clt_CreateImageFilter();
  filter->KeyedCopy(*into, m_rcCell.left - target.Area().left, m_rcCell.top - target.Area().top, *picture, s.left,
                    s.top, s.Width(), s.Height(), key);
}

void CltTextButton::Setup(const CltFont& font, const CltString& text, const CltImage* normal, const CltImage* pressed,
                          const CltImage* highlighted) {
  m_pNormal = normal, m_pPressed = pressed, m_pHighlighted = highlighted;
  const std::int32_t width = normal ? normal->m_nWidth : 0, height = normal ? normal->m_nHeight : 0;
  // The normal plate fixes the button's size and the corner stays where it was. A null plate gives
  // an empty button without a mask.
  SetBounds({m_rcBounds.left, m_rcBounds.top, m_rcBounds.left + width, m_rcBounds.top + height});
  m_nColour = 0, m_nWeight = 255;
  // Leaves 10 pixels on each side for the plate's border: a 120 by 40 plate gives a 100 by 20
  // mask, drawn first at 200 by 40.
  const std::int32_t w = m_rcBounds.Width() - 20, h = m_rcBounds.Height() - 20;
  // Freed before the size check, so an early return cannot leave the previous text showing.
  m_Mask.Free();
  if (w <= 0 || h <= 0 || !m_Mask.Create(*clt_BuiltInFormat(PF_GREY8), w, h, 1)) return;
  // Drawn white on black at twice the size, then reduced: the mask is the text's coverage.
  CltDibImage big;
  if (!big.Create(*clt_BuiltInFormat(PF_GREY8), 2 * w, 2 * h, 1)) return;
  CltDC surface;
  surface.CreateScreenCompatible();
  surface.SelectBitmap(&big);
  surface.SelectFont(&font);
  surface.Handle()->background_mode = CLT_OPAQUE;
  surface.Handle()->text_colour = 0xFFFFFF;
  surface.Handle()->background_colour = 0;
  // The 3 rows of shift are in doubled pixels, so the text sits 1.5 pixels lower once reduced.
  CltRect area{0, 3, 2 * w, 2 * h + 3};
  surface.DrawText(text, area, CLT_DT_CENTER | CLT_DT_VCENTER | CLT_DT_SINGLELINE);
  surface.RestoreFont();
  surface.RestoreBitmap();
  clt_CreateImageFilter()->Downsample(m_Mask, big, 0);
}

void CltTextButton::Draw(CltBitmapView& target, const CltRect& clip) {
  (void)clip;
  const CltImage* picture = m_nState == NORMAL ? m_pNormal
                            : m_nState == HIGHLIGHTED ? m_pHighlighted
                            : m_nState == PRESSED     ? m_pPressed
                                                      : nullptr;
  if (m_nState < NORMAL || m_nState > PRESSED) return;
  // Draw itself advances the colour pair, so it is not repeatable. The first highlighted draw
  // after a normal one mixes 0x53A4AD with 0xAAAAAA; the next mixes 0xAAAAAA with itself.
  m_nPreviousColour = m_nColour;
  m_nColour = m_nState == NORMAL ? NORMAL_COLOUR : m_nState == HIGHLIGHTED ? HIGHLIGHTED_COLOUR : PRESSED_COLOUR;
  m_nTextX = 1, m_nTextY = 1;
  CltImage* into = target.Image();
  if (!into) return;
  const auto filter = clt_CreateImageFilter();
  std::uint32_t colour = 0;
  filter->MixColour(0, m_nPreviousColour, m_nColour, m_nWeight, colour);
  const std::int32_t x = m_rcBounds.left - target.Area().left, y = m_rcBounds.top - target.Area().top;
  // The plate goes first and the text over it. The added 10 matches the margin taken off in Setup,
  // and a missing plate does not stop the text.
  if (picture && picture->m_pBits) filter->BlendImage(0, *into, *picture, x, y);
  if (m_Mask.m_pBits) filter->BlendColour(0, *into, m_Mask, x + m_nTextX + 10, y + m_nTextY + 10, colour);
}

// ---- Title bar ------------------------------------------------------------------------------

CltTitleBar::CltTitleBar() : m_hWnd(platform::get_focus()) {}

void CltTitleBar::SetLook(CltBitmapView& view, const CltString& title, const CltFont* font) {
  m_Picture.Share(view);
  m_pFont = font;
  m_strTitle = title;
}

void CltTitleBar::OnLButtonDown(std::uintptr_t keys, std::int32_t x, std::int32_t y) {
  (void)keys;
  if (m_bDragging) return;
  platform::set_capture(m_hWnd);
  m_pHost->SetCapture(this);
  m_nGrabX = x, m_nGrabY = y;
  const platform::Point at = platform::window_position(m_hWnd);
  const platform::Rect client = platform::get_client_rect(m_hWnd);
  // The screen position with the client size, taken once per drag; OnMouseMove then works from
  // this copy and does not ask the window again.
  m_rcWindow.Set(at.x, at.y, at.x + client.width(), at.y + client.height());
  m_bDragging = true;
}

void CltTitleBar::OnMouseMove(std::uintptr_t keys, std::int32_t x, std::int32_t y) {
  (void)keys;
  if (!m_bDragging || !m_hWnd) return;
  // The kept rectangle follows the window, so the grabbed point stays under the pointer.
  m_rcWindow.Offset(x - m_nGrabX, y - m_nGrabY);
  platform::make_borderless_at(m_hWnd, m_rcWindow.left, m_rcWindow.top);
}

void CltTitleBar::OnLButtonUp(std::uintptr_t keys, std::int32_t x, std::int32_t y) {
  (void)keys, (void)x, (void)y;
  if (!m_bDragging) return;
  platform::release_capture();
  m_pHost->ReleaseCapture();
  m_bDragging = false;
}

void CltTitleBar::Draw(CltBitmapView& target, const CltRect& clip) {
  (void)clip;
  target.Blit(m_rcBounds, m_Picture);
  if (!m_pFont || !target.Surface()) return;
  CltDC measure;
  measure.CreateScreenCompatible();
  measure.SelectFont(m_pFont);
  CltRect text{0, 0, 0, 0};
  // CALCRECT only needs a font, so a context without a picture can measure. It sets the right and
  // bottom edges to fit the title, which leaves CENTER no slack to shift the text.
  measure.DrawText(m_strTitle, text, CLT_DT_CALCRECT);
  // At (25, 6) of the window whatever the bar's bounds; the region and the buffer cut it.
  text.Offset(25, 6);
  CltDC& into = *target.Surface();
  into.SelectFont(m_pFont);
  into.Handle()->background_mode = CLT_TRANSPARENT;
  into.Handle()->text_colour = TEXT_COLOUR;
  into.DrawText(m_strTitle, text, CLT_DT_CENTER);
  // The context belongs to the target, so the bar's font must not stay selected in it.
  into.RestoreFont();
}
