// The control tree, its host and the bitmap views.
#include "launcher/clt_control.h"

#include "launcher/clt_class_registry.h"
#include "launcher/clt_codecs.h"
#include "platform/input.h"

#include <algorithm>

namespace {

// Signed 16-bit halves of a mouse message's lParam.
std::int32_t x_of(platform::Lparam lparam) {
  // The cast keeps the sign: while the mouse is captured, a point left of the window arrives as
  // 0xFFFB and must become -5, not 65531.
  return static_cast<std::int16_t>(platform::low_word(static_cast<std::uintptr_t>(lparam)));
}
std::int32_t y_of(platform::Lparam lparam) {
  return static_cast<std::int16_t>(platform::high_word(static_cast<std::uintptr_t>(lparam)));
}

bool intersect(const CltRect& a, const CltRect& b, CltRect& out) {
  out.Set(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom));
  // Right and bottom are exclusive, so rectangles that only share an edge do not meet.
  if (out.left >= out.right || out.top >= out.bottom) {
    out.Clear();
    return false;
  }
  return out.left || out.top || out.right || out.bottom;
}

}  // namespace

// ---- Bitmap views ---------------------------------------------------------------------------

bool CltBitmapView::LoadFile(const CltImage& prototype, const char* path) {
  Release();
  auto shared = new CltSharedBitmap;
  // The prototype decides the class of the new image; its own pixels are not loaded into.
  shared->m_pImage = prototype.NewInstance();
  const bool loaded = clt_LoadImageFile(CLSID_CltFileStream, *shared->m_pImage, path) &&
                      shared->m_pImage->Convert(*clt_BuiltInFormat(PF_BGRA32));
  // A failed load frees the image but still goes on, so the view ends up with a surface either way
  // and the result alone tells the difference.
  if (!loaded) shared->m_pImage->Free();
  shared->m_pSurface = std::make_unique<CltDC>();
  shared->m_pSurface->CreateScreenCompatible();
  shared->m_pSurface->SelectBitmap(shared->m_pImage.get());
  shared->m_nRefs = 1;
  m_pShared = shared;
  m_ptSource = {};
  m_rcArea.Clear();
  return loaded;
}

bool CltBitmapView::CreateBackBuffer(const CltDeviceContext* surface, const CltRect& r) {
  Release();
  auto shared = new CltSharedBitmap;
  shared->m_pSurface = std::make_unique<CltDC>();
  shared->m_pSurface->CreateCompatible(surface);
  shared->m_pImage = std::make_unique<CltDibImage>();
  const bool made = shared->m_pImage->Create(*clt_BuiltInFormat(PF_BGRA32), r.Width(), r.Height(), 3);
  shared->m_pSurface->SelectBitmap(shared->m_pImage.get());
  // The surface's origin and m_rcArea take the same corner of r, so the two have to change
  // together.
  shared->m_pSurface->Handle()->origin_x = r.left;
  shared->m_pSurface->Handle()->origin_y = r.top;
  shared->m_nRefs = 1;
  m_pShared = shared;
  m_rcArea = r;
  m_ptSource = {};
  return made;
}

void CltBitmapView::Share(CltBitmapView& other) {
  // Without this check Release would drop the view's own bitmap before it could be copied.
  if (&other == this) return;
  // If both views already share one bitmap, the other's reference keeps it alive here: the count
  // goes from 2 to 1 and back to 2.
  Release();
  m_pShared = other.m_pShared;
  if (m_pShared) ++m_pShared->m_nRefs;
}

void CltBitmapView::Release() {
  if (!m_pShared) return;
  if (--m_pShared->m_nRefs == 0) {
    // The image is still selected into the surface and must be taken out before it is destroyed.
    m_pShared->m_pSurface->RestoreBitmap();
    m_pShared->m_pImage.reset();
    m_pShared->m_pSurface.reset();
    delete m_pShared;
  }
  m_pShared = nullptr;
}

void CltBitmapView::Blit(const CltRect& rect, const CltBitmapView& source) {
  if (!Surface() || !source.Surface()) return;
  Surface()->BitBlt(rect.left, rect.top, rect.Width(), rect.Height(), source.Surface()->Handle(), source.m_ptSource.x,
                    source.m_ptSource.y);
}

// ---- Controls -------------------------------------------------------------------------------

CltControl::~CltControl() {
  // The host forgets the control before its children go, so focus, hover and capture do not point
  // at a dying object.
  if (m_pHost) m_pHost->ControlDestroyed(this);
  while (m_pFirstChild) RemoveChild(m_pFirstChild);
}

void CltControl::Invalidate(const CltRect& rect) {
  CltRect meet;
  // A host is its own m_pHost, and without the last test it would call itself without end. The
  // whole rectangle is passed on, not the part that meets the bounds.
  if (intersect(rect, m_rcBounds, meet) && m_pHost && static_cast<CltControl*>(m_pHost) != this)
    m_pHost->Invalidate(rect);
}

CltControl* CltControl::SetCapture(CltControl* control) {
  // Null means this control, so it cannot be used to give the capture up.
  return m_pHost ? m_pHost->SetCapture(control ? control : this) : nullptr;
}

CltControl* CltControl::GetCapture() { return m_pHost ? m_pHost->GetCapture() : nullptr; }

CltControl* CltControl::Create(CltControl* parent, const CltRect& bounds, std::uint32_t flags, std::uint32_t id) {
  m_pParent = parent;
  m_rcBounds = bounds;
  m_dwFlags = flags;
  m_nId = id;
  if (parent) {
    // A child must come without a host and takes its parent's; a control without a parent must
    // already have one, as a CltHost does from its constructor. The fields above are set even when
    // null is returned, and the parent's child list is not touched.
    if (m_pHost) return nullptr;
    m_pHost = parent->m_pHost;
    if (!m_pHost) return nullptr;
  } else if (!m_pHost) {
    return nullptr;
  }
  Invalidate(m_rcBounds);
  return this;
}

CltControl* CltControl::CreateChild(const CltControlClass& kind, const CltRect& bounds, std::uint32_t flags,
                                    std::uint32_t id) {
  // Creating and linking are separate steps: the class's create makes the control, and AddChild
  // puts it in the list unless creation failed.
  CltControl* child = kind.create(this, bounds, flags, id);
  if (child) AddChild(child);
  return child;
}

bool CltControl::AddChild(CltControl* child) {
  if (!child) return false;
  child->m_pParent = this;
  // New children go to the end of the list. Paint draws them last, over their earlier siblings,
  // while FindControlAt asks the earlier ones first.
  child->m_pPrev = m_pLastChild;
  child->m_pNext = nullptr;
  if (m_pLastChild) m_pLastChild->m_pNext = child;
  else m_pFirstChild = child;
  m_pLastChild = child;
  child->Invalidate(child->m_rcBounds);
  return true;
}

bool CltControl::RemoveChild(CltControl* child) {
  // The links below belong to this parent's list; unlinking another parent's child would spoil
  // both lists.
  if (!child || child->m_pParent != this) return false;
  if (child->m_pPrev) child->m_pPrev->m_pNext = child->m_pNext;
  else m_pFirstChild = child->m_pNext;
  if (child->m_pNext) child->m_pNext->m_pPrev = child->m_pPrev;
  else m_pLastChild = child->m_pPrev;
  child->m_pNext = child->m_pPrev = nullptr;
  Invalidate(child->m_rcBounds);
  child->m_pParent = nullptr;
  // During an event the child may be the very control whose handler is running, so its deletion
  // waits until the outermost message is done.
  if (m_pHost && m_pHost->InEvent()) {
    m_pHost->DeferDelete(child);
  } else {
    delete child;
  }
  return true;
}

CltControl* CltControl::FindControlAt(std::int32_t x, std::int32_t y) {
  // A child is reached only through its parent: where the parent is not hit, its children are not
  // asked. Otherwise the deepest control along the first matching branch is the answer.
  if (!HitTest(x, y)) return nullptr;
  for (CltControl* c = m_pFirstChild; c; c = c->m_pNext)
    if (CltControl* found = c->FindControlAt(x, y)) return found;
  return this;
}

void CltControl::Paint(CltBitmapView& target, const CltRect& rect) {
  CltRect clip;
  if (!intersect(rect, m_rcBounds, clip)) return;
  // Invisibility skips this control's own drawing, not its children's. They receive the original
  // rectangle and clip it against their own bounds.
  if (TestFlag(CLT_VISIBLE)) Draw(target, clip);
  for (CltControl* c = m_pFirstChild; c; c = c->m_pNext) c->Paint(target, rect);
}

void CltControl::SetBounds(const CltRect& bounds) {
  // The old place has to be repainted as well as the new one.
  Invalidate(m_rcBounds);
  m_rcBounds = bounds;
  Invalidate(m_rcBounds);
}

bool CltControl::RouteCommand(std::uint32_t id, CltControl* sender) {
  // Id 0 stands for the control's own id and a null sender for the control itself. The command
  // then climbs from here through the parents until one takes it.
  if (id == 0) id = m_nId;
  if (!sender) sender = this;
  bool taken = false;
  for (CltControl* c = this; c; c = c->m_pParent)
    if ((taken = c->OnCommand(id, sender))) break;
  return taken;
}

void CltControl::SetFocused(bool take) {
  if (!m_pHost) return;
  // Asking for focus on a control that is not focusable falls through to the second test and gives
  // up a focus it may hold.
  if (take && TestFlag(CLT_FOCUSABLE)) m_pHost->SetFocus(this);
  else if (HasFocus()) m_pHost->SetFocus(nullptr);
}

bool CltControl::HasFocus() const { return m_pHost && m_pHost->GetFocus() == this; }

// ---- Hosts ----------------------------------------------------------------------------------

CltControl* clt_NoCapture() {
  // A stand-alone control whose address means that nothing has the capture. It is compared by
  // address and belongs to no tree.
  static CltControl none;
  return &none;
}

// Being its own host lets children created under it inherit m_pHost like those of a plain control.
CltHost::CltHost() : m_pCapture(clt_NoCapture()) { m_pHost = this; }

CltHost::~CltHost() {
  FreeDeferred();
  // The tree goes while this is still a host, so no control outlives its host's records.
  while (m_pFirstChild) RemoveChild(m_pFirstChild);
  // Removing the children during an event puts them on the deferred list, so it has to be emptied
  // once more.
  FreeDeferred();
  // The base destructor runs next and would otherwise call ControlDestroyed on a host whose own
  // part is already gone.
  m_pHost = nullptr;
}

CltControl* CltHost::SetCapture(CltControl* control) {
  CltControl* previous = m_pCapture;
  // Null gives the capture to the host itself; ReleaseCapture is the way back to no capture.
  m_pCapture = control ? control : this;
  return previous;
}

void CltHost::ReleaseCapture() {
  m_pCapture = clt_NoCapture();
  // With the hover forgotten, the next movement sends OnMouseEnter to whatever lies under the
  // pointer.
  m_pHover = nullptr;
}

void CltHost::DeferDelete(CltControl* control) {
  // Forgotten at once, so the rest of the event does not reach the control through focus, hover or
  // capture.
  ControlDestroyed(control);
  m_Deferred.push_back(control);
}

void CltHost::FreeDeferred() {
  while (!m_Deferred.empty()) {
    CltControl* c = m_Deferred.back();
    // Taken off the list before the delete, because destroying a control may add its children to
    // the list; the loop then picks them up.
    m_Deferred.pop_back();
    delete c;
  }
}

CltControl* CltHost::MouseTarget(std::int32_t x, std::int32_t y) {
  // While a control holds the capture, it gets the buttons wherever the pointer is.
  return m_pCapture != clt_NoCapture() ? m_pCapture : FindControlAt(x, y);
}

int CltHost::HandleMessage(std::uint32_t message, platform::Wparam wparam, platform::Lparam lparam) {
  const std::int32_t x = x_of(lparam), y = y_of(lparam);
  // Handlers can lead back into this method. The inner call takes the depth from 2 to 1 and frees
  // nothing; the outer one reaches 0 and frees the deferred controls.
  ++m_nEventDepth;
  int taken = 1;
  switch (message) {
    case platform::WM_MOUSEMOVE: MouseMove(wparam, x, y); break;
    case platform::WM_LBUTTONDOWN: {
      // With the window's capture the button's release arrives even if the pointer has left the
      // window.
      if (const platform::Window focus = platform::get_focus()) platform::set_capture(focus);
      CltControl* target = MouseTarget(x, y);
      // Focus moves before the click is delivered. If a focus handler removes the target, its
      // deletion is deferred, so the pointer still holds for the next call.
      if (target && target->TestFlag(CLT_FOCUSABLE) && target != m_pFocus) SetFocus(target);
      if (target) target->OnLButtonDown(wparam, x, y);
      break;
    }
    case platform::WM_LBUTTONUP: {
      platform::release_capture();
      if (CltControl* target = MouseTarget(x, y)) target->OnLButtonUp(wparam, x, y);
      break;
    }
    case platform::WM_LBUTTONDBLCLK:
      if (CltControl* target = MouseTarget(x, y)) target->OnLButtonDblClk(wparam, x, y);
      break;
    case platform::WM_KEYDOWN:
      switch (static_cast<int>(wparam)) {
        case platform::VK_TAB:
          // A negative key state means the key is down.
          if (platform::get_key_state(platform::VK_SHIFT) < 0) FocusPrevious();
          else FocusNext();
          break;
        case platform::VK_LEFT:
        case platform::VK_UP: FocusPrevious(); break;
        case platform::VK_RIGHT:
        case platform::VK_DOWN: FocusNext(); break;
        case platform::VK_RETURN: ActivateFocus(); break;
        default: break;
      }
      break;
    case platform::WM_TIMER: TickAll(); break;
    default: taken = 0; break;
  }
  // Cases leave by break and not by return, since a skipped decrement would keep deferred controls
  // from being freed.
  if (--m_nEventDepth == 0) FreeDeferred();
  return taken;
}

void CltHost::MouseMove(std::uintptr_t keys, std::int32_t x, std::int32_t y) {
  // Windows also sends this message when the pointer has not moved; such repeats stop here.
  if (platform::Point{x, y} == m_ptLast) return;
  m_ptLast = {x, y};
  CltControl* h = FindControlAt(x, y);
  if (m_pCapture == clt_NoCapture()) {
    if (h != m_pHover) {
      if (m_pHover) m_pHover->OnMouseLeave();
      if (h) h->OnMouseEnter();
      m_pHover = h;
    } else if (h && h != m_pFocus) {
      h->OnMouseEnter();  // a resting pointer takes the focus back at its next movement
    }
    return;
  }
  CltControl* k = m_pCapture;
  // Under capture only the holder is told of moves, entering and leaving. When the pointer goes to
  // another control, the holder gets OnMouseLeave and the other is merely recorded as the hover;
  // on return the holder gets OnMouseEnter.
  k->OnMouseMove(keys, x, y);
  if (h == k && k != m_pHover) {
    k->OnMouseEnter();
    m_pHover = k;
  } else if (h != k && k == m_pHover) {
    k->OnMouseLeave();
    m_pHover = h;
  } else if (h != m_pHover) {
    m_pHover = h;
  }
}

void CltHost::SetFocus(CltControl* control) {
  if (m_pFocus) m_pFocus->OnFocusChanged(false);
  if (!control) {
    m_pFocus = nullptr;
    m_nFocusId = 0;
  } else if (control->TestFlag(CLT_FOCUSABLE)) {
    m_pFocus = control;
    // The id goes with the pointer: both are set here and cleared together, here and in
    // ControlDestroyed.
    m_nFocusId = control->Id();
    control->OnFocusChanged(true);
  }
}

// The focus cycles among the focused control's siblings only, wrapping at the ends.
void CltHost::MoveFocus(bool forward) {
  CltControl* s = m_pFocus;
  if (!s) return;
  for (CltControl* c = s;;) {
    CltControl* step = forward ? c->Next() : c->Previous();
    CltControl* wrap = c->Parent() ? (forward ? c->Parent()->FirstChild() : c->Parent()->LastChild()) : c;
    c = step ? step : wrap;
    // Coming back to the start ends the search when no sibling can take the focus. With A, B and
    // C, B not focusable and the focus on C, a forward step finds no next, wraps to A and stops
    // there.
    if (c == s) return;
    if (c->TestFlag(CLT_FOCUSABLE)) {
      SetFocus(c);
      return;
    }
  }
}

void CltHost::FocusNext() { MoveFocus(true); }
void CltHost::FocusPrevious() { MoveFocus(false); }

void CltHost::ActivateFocus() {
  if (m_pFocus) m_pFocus->OnActivate();
}

void CltHost::TickAll() {
  OnTimer();
  // Pre-order: a control before its children, children first to last.
  CltControl* c = m_pFirstChild;
  while (c) {
    // For children A and B, where A holds a1, the order is A, a1, B. After a1 the walk climbs to A
    // to find its next sibling; after B it climbs to the host and ends.
    c->OnTimer();
    if (c->FirstChild()) {
      c = c->FirstChild();
      continue;
    }
    while (c && c != this && !c->Next()) c = c->Parent();
    c = (c && c != this) ? c->Next() : nullptr;
  }
}

void CltHost::ControlDestroyed(CltControl* control) {
  if (!control) return;
  if (control == m_pFocus) {
    // The control is going: it is told nothing, only forgotten.
    m_pFocus = nullptr;
    m_nFocusId = 0;
  }
  if (control == m_pHover) m_pHover = nullptr;
  // A deferred control passes through here twice, on deferral and in its destructor; the second
  // pass finds it already forgotten.
  if (control == m_pCapture) ReleaseCapture();
}

void CltWindowHost::Invalidate(const CltRect& rect) {
  if (!m_hWnd) return;
  const platform::Rect r{rect.left, rect.top, rect.right, rect.bottom};
  platform::invalidate_rect(m_hWnd, &r, false);
}

bool CltWindowHost::OnCommand(std::uint32_t id, CltControl* sender) {
  // The send waits for the window's answer, so the window may call back into this host before it
  // returns. True is the result even when nothing was sent, which ends RouteCommand's climb.
  if (id != 0 && m_hWnd)
    platform::send_message(m_hWnd, platform::WM_COMMAND, id, reinterpret_cast<platform::Lparam>(sender));
  return true;
}

void CltWindowHost::AttachWindow(platform::Window window) {
  m_hWnd = window;
  // Timer 1 fires every 50 milliseconds, and HandleMessage turns its messages into TickAll, about
  // twenty rounds a second.
  platform::set_timer(window, 1, 50);
}
