// The product's launcher object and the button pages it shows.
#pragma once

#include "launcher/pvx_main.h"

#include <cstdint>
#include <vector>

class PvxButtonPage : public PvxPage {
 public:
  std::uint32_t CreateButtons() override;
  std::uint32_t DestroyButtons(bool remember) override;
  virtual void OnButtonsCreated() {}
  // The button texts by number, ended by 0.
  virtual const std::uint32_t* GetButtonTable() = 0;
  virtual void OnButton(std::uint32_t n) = 0;
  void HideButton(std::uint32_t n);

  // The buttons shown while the page is current: their 1-based numbers (ids 100 + n).
  std::vector<std::uint32_t> m_Shown;
  std::vector<std::uint32_t> m_Hidden;
  bool m_bCurrent = false;
};

class CTlxLauncher final : public PvxLauncher {
 public:
  std::uint32_t OnStartProduct(std::uint32_t context, CltString& parameters, CltString& directory) override;
  std::uint32_t Run() override;
  std::uint32_t DestroyLauncherWindow() override;
  void AppendVersionInfo(CltString& text) override;
  std::uint32_t GetBuildNumber() override;
  void SetTitle(const CltString& title) { m_strTitle = title; }

  CltString m_strTitle;
  bool m_bWindowOpen = false;
  bool m_bWindowHidden = false;
};

CTlxLauncher& tlx_Launcher();
