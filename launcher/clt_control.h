// The launcher's window-less controls: a tree in the window's client coordinates, a host at
// its root that owns the focus, the capture and the hover and turns window messages into
// control events, the host bound to a real window, and the bitmap views controls draw
// through, sharing their pictures by reference count.
#pragma once

#include "launcher/clt_dc.h"
#include "launcher/clt_image.h"
#include "launcher/clt_system.h"
#include "platform/window.h"

#include <cstdint>
#include <memory>

constexpr std::uint32_t CLT_VISIBLE = 2, CLT_FOCUSABLE = 4;

// A picture selected into a memory context of its own, shared by views.
struct CltSharedBitmap {
  std::unique_ptr<CltDC> m_pSurface;
  std::unique_ptr<CltImage> m_pImage;
  std::int32_t m_nRefs = 0;
};

class CltBitmapView {
 public:
  CltBitmapView() = default;
  ~CltBitmapView() { Release(); }
  CltBitmapView(const CltBitmapView&) = delete;
  CltBitmapView& operator=(const CltBitmapView&) = delete;

  // A picture file converted to 32-bit blue, green, red, alpha; a file no loader reads gives
  // an empty picture, still usable.
  bool LoadFile(const CltImage& prototype, const char* path);
  // A back buffer for the rectangle R of a window: bottom-up rows of R's size, drawn into in
  // window coordinates.
  bool CreateBackBuffer(const CltDeviceContext* surface, const CltRect& r);
  void Share(CltBitmapView& other);
  void Release();
  void SetSource(std::int32_t x, std::int32_t y) { m_ptSource = {x, y}; }
  // Copies the rectangle's size from the source view (at its source offset) to the
  // rectangle's top-left corner of this view.
  void Blit(const CltRect& rect, const CltBitmapView& source);

  CltImage* Image() const { return m_pShared ? m_pShared->m_pImage.get() : nullptr; }
  CltDC* Surface() const { return m_pShared ? m_pShared->m_pSurface.get() : nullptr; }
  const CltRect& Area() const { return m_rcArea; }
  std::int32_t Refs() const { return m_pShared ? m_pShared->m_nRefs : 0; }

  CltSharedBitmap* m_pShared = nullptr;
  platform::Point m_ptSource;
  CltRect m_rcArea;
};

class CltHost;
class CltControl;

// How a kind of control is made: allocated, constructed and created in the tree.
struct CltControlClass {
  CltControl* (*create)(CltControl* parent, const CltRect& bounds, std::uint32_t flags, std::uint32_t id);
};

class CltControl {
 public:
  CltControl() = default;
  virtual ~CltControl();
  CltControl(const CltControl&) = delete;
  CltControl& operator=(const CltControl&) = delete;

  virtual void OnFocusChanged(bool gained) { (void)gained; }
  virtual bool HitTest(std::int32_t x, std::int32_t y) { return m_rcBounds.Contains(x, y); }
  virtual void Invalidate(const CltRect& rect);
  virtual CltControl* SetCapture(CltControl* control);
  virtual CltControl* GetCapture();
  virtual void ReleaseCapture() {}
  virtual bool OnCommand(std::uint32_t id, CltControl* sender) {
    (void)id, (void)sender;
    return false;
  }
  virtual void OnLButtonUp(std::uintptr_t keys, std::int32_t x, std::int32_t y) { (void)keys, (void)x, (void)y; }
  virtual void OnLButtonDblClk(std::uintptr_t keys, std::int32_t x, std::int32_t y) { (void)keys, (void)x, (void)y; }
  virtual void OnLButtonDown(std::uintptr_t keys, std::int32_t x, std::int32_t y) { (void)keys, (void)x, (void)y; }
  virtual void OnMouseMove(std::uintptr_t keys, std::int32_t x, std::int32_t y) { (void)keys, (void)x, (void)y; }
  virtual void OnMouseEnter() {}
  virtual void OnMouseLeave() {}
  virtual void OnInitialFocus() {}
  virtual void Unused() {}
  virtual void Draw(CltBitmapView& target, const CltRect& clip) { (void)target, (void)clip; }
  virtual void OnTimer() {}
  virtual void OnActivate() {}

  CltControl* Create(CltControl* parent, const CltRect& bounds, std::uint32_t flags, std::uint32_t id);
  CltControl* CreateChild(const CltControlClass& kind, const CltRect& bounds, std::uint32_t flags, std::uint32_t id);
  bool AddChild(CltControl* child);
  // Unlinks and deletes the child; false (and nothing changes) when it is not a child.
  bool RemoveChild(CltControl* child);
  CltControl* FindControlAt(std::int32_t x, std::int32_t y);
  // Draws this control and its children that meet the rectangle; a parent before its
  // children, a later sibling over an earlier one.
  void Paint(CltBitmapView& target, const CltRect& rect);
  void SetBounds(const CltRect& bounds);
  bool RouteCommand(std::uint32_t id, CltControl* sender);
  void SetFocused(bool take);
  bool HasFocus() const;

  CltControl* Parent() const { return m_pParent; }
  CltControl* FirstChild() const { return m_pFirstChild; }
  CltControl* LastChild() const { return m_pLastChild; }
  CltControl* Next() const { return m_pNext; }
  CltControl* Previous() const { return m_pPrev; }
  const CltRect& Bounds() const { return m_rcBounds; }
  std::uint32_t Flags() const { return m_dwFlags; }
  std::uint32_t Id() const { return m_nId; }
  CltHost* Host() const { return m_pHost; }
  void AddFlags(std::uint32_t flags) { m_dwFlags |= flags; }
  bool TestFlag(std::uint32_t flags) const { return (m_dwFlags & flags) != 0; }

 protected:
  CltHost* m_pHost = nullptr;
  CltControl* m_pParent = nullptr;
  CltControl* m_pFirstChild = nullptr;
  CltControl* m_pLastChild = nullptr;
  CltControl* m_pNext = nullptr;
  CltControl* m_pPrev = nullptr;
  CltRect m_rcBounds;
  std::uint32_t m_dwFlags = 0;
  std::uint32_t m_nId = 0;
};

// The capture's "none", distinct from null and from every control.
CltControl* clt_NoCapture();

class CltHost : public CltControl {
 public:
  CltHost();
  ~CltHost() override;

  CltControl* SetCapture(CltControl* control) override;
  CltControl* GetCapture() override { return m_pCapture; }
  void ReleaseCapture() override;

  // 1 for the messages the tree takes (mouse, keys, timer), 0 for any other.
  int HandleMessage(std::uint32_t message, platform::Wparam wparam, platform::Lparam lparam);
  void SetFocus(CltControl* control);
  CltControl* GetFocus() const { return m_pFocus; }
  void FocusNext();
  void FocusPrevious();
  void ActivateFocus();
  void TickAll();
  void ControlDestroyed(CltControl* control);
  std::uint32_t FocusId() const { return m_nFocusId; }
  CltControl* Hover() const { return m_pHover; }

  // Controls removed while an event is being handled are deleted when the outermost event
  // has returned: a button's command may take that button away.
  void DeferDelete(CltControl* control);
  bool InEvent() const { return m_nEventDepth > 0; }

 protected:
  // The window the tree draws in; null for a host without one.
  virtual platform::Window EventWindow() const { return {}; }

 private:
  void MouseMove(std::uintptr_t keys, std::int32_t x, std::int32_t y);
  void MoveFocus(bool forward);
  CltControl* MouseTarget(std::int32_t x, std::int32_t y);
  void FreeDeferred();

  CltControl* m_pFocus = nullptr;
  CltControl* m_pCapture;
  CltControl* m_pHover = nullptr;
  std::uint32_t m_nFocusId = 0;
  platform::Point m_ptLast;
  int m_nEventDepth = 0;
  std::vector<CltControl*> m_Deferred;
};

class CltWindowHost : public CltHost {
 public:
  void Invalidate(const CltRect& rect) override;
  bool OnCommand(std::uint32_t id, CltControl* sender) override;
  // Binds the window and starts its 50 ms tick (timer 1).
  void AttachWindow(platform::Window window);
  platform::Window Window() const { return m_hWnd; }

 protected:
  platform::Window EventWindow() const override { return m_hWnd; }

 private:
  platform::Window m_hWnd;
};
