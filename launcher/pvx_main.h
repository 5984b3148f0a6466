// The launcher core: the command line, the registration of the launcher object and its
// pages, the initialisation steps that decide the launcher's state, the page selection and
// stack, and the runners that start the game and its helpers.
#pragma once

#include "launcher/clt_containers.h"
#include "launcher/clt_string.h"
#include "launcher/clt_trace.h"
#include "launcher/clt_window.h"
#include "launcher/pvx_setup_library.h"
#include "platform/dynamic_library.h"

#include <cstdint>
#include <memory>
#include <vector>

class PvxMain;

class CltApp {
 public:
  CltApp();
  virtual ~CltApp();
  virtual std::uint32_t Run() { return 0; }
  virtual void Hook() {}
};

class PvxLauncher : public CltWindow {
 public:
  virtual std::uint32_t OnStartProduct(std::uint32_t context, CltString& parameters, CltString& directory);
  virtual std::uint32_t OnInstall() { return 1; }
  virtual std::uint32_t OnUninstall(std::uint32_t flag) {
    (void)flag;
    return 1;
  }
  virtual std::uint32_t Run() { return 1; }
  virtual std::uint32_t DestroyLauncherWindow() { return 1; }
  virtual void AppendVersionInfo(CltString& text) { (void)text; }
  virtual void OnBeforeDataDir() {}
  virtual std::uint32_t GetBuildNumber() { return 0; }
  virtual void LastHook() {}

  PvxMain* m_pMain = nullptr;
};

class PvxPage {
 public:
  virtual ~PvxPage() = default;
  virtual CltString GetName() = 0;
  virtual CltString GetVariant() { return CltString(); }
  virtual std::uint32_t CreateButtons() = 0;
  virtual std::uint32_t DestroyButtons(bool remember) = 0;
  virtual std::uint32_t Prepare() { return 1; }

  PvxLauncher* m_pLauncher = nullptr;
  PvxMain* m_pMain = nullptr;
};

// Launcher states.
constexpr std::uint32_t PVX_STATE_INSTALLED = 1, PVX_STATE_NOT_INSTALLED = 2, PVX_STATE_UNINSTALL = 3;
// Options word bits.
constexpr std::uint32_t PVX_OPTION_VERSION = 1, PVX_OPTION_NO_HANDOVER = 2, PVX_OPTION_NO_WINDOW = 4,
                        PVX_OPTION_DEBUG_DIR = 8;

// 1 when the text was read to its end, 0 when it stopped at a character it does not take.
int ParseCommandLine(const char* text);

class PvxMain final : public CltApp {
 public:
  PvxMain();
  ~PvxMain() override;

  std::uint32_t Run() override;
  void Hook() override;

  void RegisterLauncher(PvxLauncher* launcher);
  void RegisterPage(PvxPage* page);

  int PreInitializeLauncher();
  int DetermineLauncherState();
  int CheckMutex();
  int PreInitializePages();
  int PreCreateLauncher();
  CltString GetLauncherDir();
  int ShowMessageBox(const CltString& text, unsigned style);

  CltString GetText(std::uint32_t number);
  int SelectPages();
  int ShowPage(const char* name);
  int Back();
  PvxPage* GetCurrentPage();
  int PlayWave(const char* name, int wait);

  int RunHelperProgram(const CltString& file, const CltString& parameters, const CltString& directory, int report,
                       int wait);
  int RunProduct(std::uint32_t context, int wait);
  int RunInstaller();
  int Uninstall(std::uint32_t argument);
  int RunSysCheck();
  int RunDoc(const char* keyword);
  int RunUrl(const char* keyword);
  int InvokeHelp(std::uint32_t command, std::uint32_t data);
  // The help calls made, in order (there is no help viewer here to close).
  std::vector<std::uint32_t> m_HelpCalls;
  int CheckMemory();
  int CheckDirectX();
  int CheckDirectSound();

  std::uint32_t m_bInstallDX = 0;
  std::uint32_t m_dwOptions = 0;
  std::uint32_t m_dwState = 0;
  std::uint32_t m_dwInstalled = 0;
  CltString m_strVersionText;
  CltIndexList<PvxPage*> m_Pages;
  CltIndexList<PvxPage*> m_PageStack;
  bool m_bHoldsLauncherMutex = false;
  platform::Dynamic_Library m_SetupDll;
  PvxSetupObject* m_pQorSetup = nullptr;
  PvxLauncher* m_pLauncher = nullptr;

 private:
  void EarlyConstruction();
  bool m_bEarlyDone = false;
  std::unique_ptr<CltIndexList<PvxPage*>> m_pRegistry;
  std::unique_ptr<CltViewerSink> m_pTraceWindowSink;
};

// The core, made on first use (at the first registration, as the static objects make it).
PvxMain& pvx_Main();

// "%-15s\t: 1.%02d.%04d (%s)\n" from the three keywords' values.
void AppendVersionLine(CltString& text, const char* name, const char* version, const char* revision, const char* time);

// The program's static construction in its fixed order: the launcher object and its pages
// (registering with the core), the core, the store, then the debugger sink.
void pvx_ConstructStatics();
// The program entry after static construction; the exit code.
int pvx_WinMain(const char* command_line);
