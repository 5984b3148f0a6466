// The product's launcher object with its skinned window, and the button pages it shows.
#pragma once

#include "launcher/clt_controls.h"
#include "launcher/clt_image.h"
#include "launcher/pvx_main.h"

#include <cstdint>
#include <vector>

class CltTextButton;

class PvxButtonPage : public PvxPage {
 public:
  static constexpr int MAX_BUTTONS = 9;
  std::uint32_t CreateButtons() override;
  std::uint32_t DestroyButtons(bool remember) override;
  virtual void Hook() {}
  virtual void OnButtonsCreated() {}
  // The button texts by number, ended by 0.
  virtual const std::uint32_t* GetButtonTable() = 0;
  virtual void OnButton(std::uint32_t n) = 0;
  virtual std::uint32_t HideButton(std::uint32_t n);
  platform::Lresult OnPageMessage(std::uint32_t message, platform::Wparam wparam, platform::Lparam lparam);

  // The 1-based numbers of the buttons made while the page is current.
  std::vector<std::uint32_t> Shown() const;
  // The window went, and its controls with it.
  void ForgetButtons();

  std::int32_t m_nCount = 0;
  CltTextButton* m_Buttons[MAX_BUTTONS] = {};
  std::int32_t m_Marks[MAX_BUTTONS] = {};  // -1: the entry's button is not made
};

class CTlxLauncher final : public PvxLauncher {
 public:
  std::uint32_t OnStartProduct(std::uint32_t context, CltString& parameters, CltString& directory) override;
  std::uint32_t Run() override;
  std::uint32_t DestroyLauncherWindow() override;
  void AppendVersionInfo(CltString& text) override;
  std::uint32_t GetBuildNumber() override;
  virtual std::uint32_t OnWindowCreated() { return 1; }
  virtual std::uint32_t Paint(const platform::Paint_Info& paint);

  platform::Lresult HandleMessage(std::uint32_t message, platform::Wparam wparam, platform::Lparam lparam) override {
    return OnMessage(message, wparam, lparam);
  }
  platform::Lresult OnMessage(std::uint32_t message, platform::Wparam wparam, platform::Lparam lparam);
  std::uint32_t SetTitle(const CltString& title);
  bool IsWindowOpen() const { return platform::is_window(m_hWnd); }

  // Run in its three parts: the window and its tree with the first page, the message loop,
  // and the clean-up.
  bool OpenWindow();
  void RunMessageLoop();
  void CloseDown();

  CltWindowHost* m_pHost = nullptr;
  CltPicture* m_pBackground = nullptr;
  CltTitleBar* m_pTitleBar = nullptr;
  CltImageButton* m_pCloseButton = nullptr;
  CltImageButton* m_pMinimizeButton = nullptr;
  // Background, title bar active and inactive, close, minimise.
  CltBitmapView* m_Views[5] = {};
  // Page button plates: normal, pressed, highlighted.
  CltImage m_ButtonNormal, m_ButtonPressed, m_ButtonFocused;
  CltImage m_SmallIcon;
  CltRect m_rcBackground, m_rcHost;
  CltString m_strTitle;
  CltFont m_TitleFont, m_ButtonFont;
  std::vector<CltRect> m_Region;
  bool m_bDrawDib = false;
  bool m_bRestoreFocus = false;
  std::int32_t m_nFocusIndex = 0;
  CltImageStore m_ImageStore;
  bool m_bNoScreen = false;

 private:
  void CloseSequence();
};

CTlxLauncher& tlx_Launcher();
