// The skinned controls: a control that drags its host's window, a picture, buttons with three
// looks and a focus sound, an image button cut from a cell with a key colour, a text button
// that blends its plate and an anti-aliased text, and the title bar that moves the window.
#pragma once

#include "launcher/clt_control.h"
#include "launcher/clt_string.h"

// Declares the controls with their drag and button state. Two branches share behaviour by
// inheritance: the picture gets window dragging from its base, and both buttons get press, focus
// and command handling from theirs, adding just their own set-up and Draw. The title bar stands
// apart with its own drag. Pictures are held through shared views, while fonts, plates and cell
// geometry are plain pointers the controls do not own.
class CltDragControl : public CltControl {
 public:
  // Read only at the press, so switching it off does not end a drag under way.
  void EnableDrag(bool on) { m_bDragEnabled = on; }
  void OnLButtonUp(std::uintptr_t keys, std::int32_t x, std::int32_t y) override;
  void OnLButtonDown(std::uintptr_t keys, std::int32_t x, std::int32_t y) override;
  void OnMouseMove(std::uintptr_t keys, std::int32_t x, std::int32_t y) override;

 protected:
  bool m_bDragEnabled = false, m_bDragging = false;
  // The pressed point in client coordinates, fixed for the whole drag.
  std::int32_t m_nGrabX = 0, m_nGrabY = 0;
};

class CltPicture : public CltDragControl {
 public:
  void SetBitmap(CltBitmapView& view, std::int32_t x, std::int32_t y);
  void Draw(CltBitmapView& target, const CltRect& clip) override;

 private:
  CltBitmapView m_Picture;
};

class CltButton : public CltControl {
 public:
  // Must stay consecutive and in this order: the text button treats anything outside NORMAL to
  // PRESSED as not drawable.
  static constexpr std::int32_t NORMAL = 1, HIGHLIGHTED = 2, PRESSED = 3;
  // An empty path keeps the button silent.
  void SetSound(const CltString& path) { m_strSound = path; }
  std::int32_t State() const { return m_nState; }
  void OnFocusChanged(bool gained) override;
  void OnLButtonUp(std::uintptr_t keys, std::int32_t x, std::int32_t y) override;
  void OnLButtonDown(std::uintptr_t keys, std::int32_t x, std::int32_t y) override;
  void OnMouseEnter() override;
  void OnMouseLeave() override;
  void OnActivate() override;

 protected:
  void SetState(std::int32_t state);
  // Kept apart from m_nState because a held button can look highlighted or normal while the
  // pointer is outside it.
  bool m_bPressed = false;
  std::int32_t m_nState = NORMAL;
  CltString m_strSound;
};

class CltImageButton : public CltButton {
 public:
  // A position in the picture's grid of cells, turned into pixels by GetCellRect.
  struct Cell {
    std::int32_t x = 0, y = 0;
  };
  void SetCells(CltBitmapView& view, const CltImage* geometry, Cell normal, Cell highlighted, Cell pressed);
  void SetPosition(std::int32_t x, std::int32_t y);
  void Draw(CltBitmapView& target, const CltRect& clip) override;

 private:
  CltBitmapView m_Picture;
  // Where Draw puts the cell. Only SetPosition writes it, so move the button with that and not
  // with SetBounds alone.
  CltRect m_rcCell;
  const CltImage* m_pGeometry = nullptr;
  // Indexed normal, highlighted, pressed.
  Cell m_Cells[3];
};

class CltTextButton : public CltButton {
 public:
  static constexpr std::uint32_t NORMAL_COLOUR = 0x53A4AD, HIGHLIGHTED_COLOUR = 0xAAAAAA, PRESSED_COLOUR = 0xFFFFFF;
  // The font and text are used only during the call, to render the mask; new text needs another
  // call. The plates are kept as pointers and must outlive their use in Draw. Note the order:
  // pressed comes before highlighted.
  void Setup(const CltFont& font, const CltString& text, const CltImage* normal, const CltImage* pressed,
             const CltImage* highlighted);
  void Draw(CltBitmapView& target, const CltRect& clip) override;
  const CltImage& Mask() const { return m_Mask; }

 private:
  const CltImage* m_pNormal = nullptr;
  const CltImage* m_pPressed = nullptr;
  const CltImage* m_pHighlighted = nullptr;
  CltImage m_Mask;
  std::int32_t m_nTextX = 0, m_nTextY = 0;
  std::uint32_t m_nColour = 0, m_nPreviousColour = 0;
  std::uint8_t m_nWeight = 255;
};

class CltTitleBar : public CltControl {
 public:
  static constexpr std::uint32_t TEXT_COLOUR = 0x00AFB05A;  // red 0x5A, green 0xB0, blue 0xAF
  CltTitleBar();
  void SetLook(CltBitmapView& view, const CltString& title, const CltFont* font);
  void OnLButtonUp(std::uintptr_t keys, std::int32_t x, std::int32_t y) override;
  void OnLButtonDown(std::uintptr_t keys, std::int32_t x, std::int32_t y) override;
  void OnMouseMove(std::uintptr_t keys, std::int32_t x, std::int32_t y) override;
  void Draw(CltBitmapView& target, const CltRect& clip) override;

 private:
  CltBitmapView m_Picture;
  // The window focused at construction, not looked up through the host, so create the bar while
  // its window has the focus.
  platform::Window m_hWnd;
  bool m_bDragging = false;
  CltRect m_rcWindow;
  std::int32_t m_nGrabX = 0, m_nGrabY = 0;
  // Not owned; it must stay alive as long as the bar is drawn. Null leaves the title out.
  const CltFont* m_pFont = nullptr;
  CltString m_strTitle;
};

extern const CltControlClass CLT_PICTURE_CLASS, CLT_IMAGE_BUTTON_CLASS, CLT_TITLE_BAR_CLASS, CLT_TEXT_BUTTON_CLASS;
