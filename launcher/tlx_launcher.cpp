// The product's launcher object, its seven pages in their registration order, and the
// program's static construction.
#include "launcher/tlx_launcher.h"

#include "launcher/clt_codecs.h"
#include "launcher/clt_env.h"
#include "launcher/clt_image_filter.h"
#include "launcher/clt_window.h"
#include "platform/input.h"
#include "platform/text_coverage.h"
#include "platform/true_colour_window.h"
#include "launcher/clt_path.h"
#include "launcher/clt_profile.h"
#include "launcher/clt_region_file.h"
#include "launcher/clt_trace.h"
#include "platform/files.h"
#include "platform/message_box.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <memory>

namespace {

// Text numbers of the titles and buttons.
constexpr std::uint32_t INSTALL_BUTTONS[] = {4096, 4098, 4099, 4100, 0};
// An entry's place in its table is its number in the page's OnButton: here 4111 is case 1 and 4100
// is case 4. The leaving button has to stand last, because Escape is turned into a press of the
// button whose number equals the table's length.
constexpr std::uint32_t LAUNCH_BUTTONS[] = {4111, 4098, 4099, 4100, 0};
constexpr std::uint32_t HELP_BUTTONS[] = {4097, 4116, 4117, 4105, 0};
constexpr std::uint32_t ADDITIONAL_BUTTONS[] = {4102, 4118, 4105, 0};
constexpr std::uint32_t OPTIONS_BUTTONS[] = {4121, 4109, 4105, 0};

// Base of the pages below: it answers the name, variant, title and button table from constructor
// arguments, which leaves OnButton to the derived page. The pointers are kept without copying, so
// what they point to must outlive the page; the pages pass literals and constant arrays.
class Table_Page : public PvxButtonPage {
 public:
  Table_Page(const char* name, const char* variant, std::uint32_t title, const std::uint32_t* buttons)
      : m_pName(name), m_pVariant(variant), m_nTitle(title), m_pButtons(buttons) {
    // Registration happens while only the base part of the page exists. A virtual call made from
    // RegisterPage would reach Table_Page's functions and not the derived ones, and OnButton has
    // no body at this point.
    pvx_Main().RegisterPage(this);
  }
  CltString GetName() override { return CltString(m_pName); }
  CltString GetVariant() override { return CltString(m_pVariant); }
  const std::uint32_t* GetButtonTable() override { return m_pButtons; }
  // Called from CreateButtons once the page's buttons exist. SetTitle builds a new title bar each
  // time, so the bar follows the page being shown.
  void OnButtonsCreated() override { tlx_Launcher().SetTitle(m_pMain->GetText(m_nTitle)); }

 private:
  const char* m_pName;
  const char* m_pVariant;
  std::uint32_t m_nTitle;
  const std::uint32_t* m_pButtons;
};

class Install_Page final : public Table_Page {
 public:
  Install_Page() : Table_Page("INSTALL", "", 4096, INSTALL_BUTTONS) {}
  void OnButton(std::uint32_t n) override {
    // OnPageMessage subtracts 100 from the whole wparam, so the upper word may still hold
    // something. The mask leaves the button number: 0x00010066 less 100 is 0x00010002, which is
    // case 2.
    switch (n & 0xFFFF) {
      case 1:
        m_pMain->PlayWave("CLICK", 1);
        // The launcher goes back only when RunInstaller reports success; otherwise this page stays
        // up and the button can be pressed again.
        if (m_pMain->RunInstaller()) m_pMain->Back();
        break;
      case 2: m_pMain->PlayWave("CLICK", 0), m_pMain->ShowPage("HELP"); break;
      case 3: m_pMain->PlayWave("CLICK", 0), m_pMain->ShowPage("OPTIONS"); break;
      case 4: m_pMain->PlayWave("BACK", 1), m_pMain->Back(); break;
      default: break;
    }
  }
};

class Launch_Page final : public Table_Page {
 public:
  explicit Launch_Page(const char* variant) : Table_Page("LAUNCH", variant, 4111, LAUNCH_BUTTONS) {}
  void OnButton(std::uint32_t n) override {
    switch (n & 0xFFFF) {
      case 1: Start(); break;
      case 2: m_pMain->PlayWave("CLICK", 0), m_pMain->ShowPage("HELP"); break;
      case 3: m_pMain->PlayWave("CLICK", 0), m_pMain->ShowPage("OPTIONS"); break;
      case 4: m_pMain->PlayWave("BACK", 1), m_pMain->Back(); break;
      default: break;
    }
  }

 private:
  // The demo check comes before the sound and the start, so a refused start shows its message and
  // leaves the page as it was. The page is left only if RunProduct succeeds.
  void Start() {
    if (GetVariant().empty()) {
      const CltString ini = clt_JoinPath(g_Env()["DataDir"], "\\setup.ini");
      const auto app_type = clt_ReadProfileString(ini, "Startup", "AppType");
      // A missing file or key gives no value and skips the check. The conditions are tested from
      // left to right, so the setup library is loaded only when the type is "Demo".
      if (app_type && *app_type == "Demo" && !DemoDirectXCheck()) {
        platform::message_box(platform::Window{}, m_pMain->GetText(20500).c_str(), m_pMain->GetText(65280).c_str(),
                              platform::MB_OK);
        return;
      }
    }
    m_pMain->PlayWave("START", 1);
    if (m_pMain->RunProduct(0, 0)) m_pMain->Back();
  }
  // The setup library loaded afresh for this one question.
  static bool DemoDirectXCheck() {
    CltString library;
    platform::Dynamic_Library dll;
    CltString name;
    const auto setup_dll = clt_ReadProfileString(g_Env()["IniPath"], "Files", "SetupDll");
    // No library entry, or a library that does not open, counts as a failed check, and Start then
    // shows its message.
    if (!setup_dll || !dll.open(clt_JoinPath(g_Env()["DataDir"], setup_dll->c_str()).c_str())) return false;
    if (auto startup = reinterpret_cast<PvxStartupFunction>(dll.symbol("QorSetup_Startup"))) startup(g_Env()["DataDir"]);
    auto check = reinterpret_cast<PvxCheckDirectXFunction>(dll.symbol("QorSetup_CheckDirectX"));
    // The start and shutdown functions are optional, but without the check function the answer is
    // false. The result is held in a variable because the library's shutdown has to run after the
    // check and before the return.
    const bool ready = check && check() == 1;
    if (auto shutdown = reinterpret_cast<PvxShutdownFunction>(dll.symbol("QorSetup_Shutdown"))) shutdown();
    return ready;
  }
};

class Help_Page final : public Table_Page {
 public:
  Help_Page() : Table_Page("HELP", "", 4098, HELP_BUTTONS) {}
  void OnButton(std::uint32_t n) override {
    switch (n & 0xFFFF) {
      case 1:
        m_pMain->PlayWave("CLICK", 1);
        // The window is hidden while the system check runs, and the launcher waits for it.
        platform::show_window(tlx_Launcher().m_hWnd, platform::Show::hide);
        m_pMain->RunSysCheck();
        platform::show_window(tlx_Launcher().m_hWnd, platform::Show::show_normal);
        break;
      case 2: m_pMain->PlayWave("CLICK", 1), m_pMain->RunDoc("README"); break;
      case 3: m_pMain->PlayWave("CLICK", 1), m_pMain->RunDoc("TSGUIDE"); break;
      case 4: m_pMain->PlayWave("BACK", 1), m_pMain->Back(); break;
      default: break;
    }
  }
};

class Additional_Page final : public Table_Page {
 public:
  explicit Additional_Page(const char* variant) : Table_Page("ADDITIONAL", variant, 4121, ADDITIONAL_BUTTONS) {}
  void OnButton(std::uint32_t n) override {
    switch (n & 0xFFFF) {
      case 1: m_pMain->PlayWave("CLICK", 1), m_pMain->RunUrl("HOMEPAGE"); break;
      case 2: m_pMain->PlayWave("CLICK", 1), m_pMain->RunDoc("LICENSE"); break;
      case 3: m_pMain->PlayWave("BACK", 1), m_pMain->Back(); break;
      default: break;
    }
  }
};

class Options_Page final : public Table_Page {
 public:
  Options_Page() : Table_Page("OPTIONS", "", 4099, OPTIONS_BUTTONS) {}
  std::uint32_t Prepare() override {
    // The mark must be set before CreateButtons reads it. Entry 2 is then skipped but still
    // counted, so Back remains button 3 and Escape still reaches it.
    if (m_pMain->m_dwState == PVX_STATE_NOT_INSTALLED) HideButton(2);
    return 1;
  }
  void OnButton(std::uint32_t n) override {
    switch (n & 0xFFFF) {
      case 1: m_pMain->PlayWave("CLICK", 1), m_pMain->ShowPage("ADDITIONAL"); break;
      case 2:
        m_pMain->PlayWave("CLICK", 1);
        // The second button is preselected, so a stray Enter does not uninstall. The comparison is
        // with IDNO, which means that any other result goes on to Uninstall.
        if (platform::message_box(platform::Window{}, m_pMain->GetText(28690).c_str(), m_pMain->GetText(4099).c_str(),
                                  platform::MB_YESNO | platform::MB_ICONQUESTION | platform::MB_DEFBUTTON2) !=
            platform::IDNO)
          m_pMain->Uninstall(1);
        break;
      case 3: m_pMain->PlayWave("BACK", 1), m_pMain->Back(); break;
      default: break;
    }
  }
};

// The pages in their one order of construction, which the selection and the version text
// depend on.
void construct_pages() {
  // Function statics are built in the order control reaches them, and each constructor registers
  // its page, so moving a line here changes the registration order. Calling the function again
  // builds nothing new.
  static Install_Page install;
  static Launch_Page launch("");
  static Launch_Page launch_int("INT");
  static Help_Page help;
  static Additional_Page additional("");
  static Additional_Page additional_int("INT");
  static Options_Page options;
}

// The buttons' place: centred across, from y 170 one every 65 pixels.
constexpr std::int32_t BUTTON_TOP = 170, BUTTON_STEP = 65, FIRST_BUTTON_ID = 101;
// These ids lie far above the page buttons' 101 to 109, so OnMessage can tell the window's own
// controls from page buttons by the id alone.
constexpr std::uint32_t ID_CLOSE = 0xE000, ID_MINIMIZE = 0xE001, ID_BACKGROUND = 0xE002, ID_TITLE_BAR = 0xE003;
constexpr std::uint32_t CS_DBLCLKS = 0x0008, WS_POPUP_SYSMENU = 0x80080000u;
constexpr unsigned MB_ICONINFORMATION = 0x40;
// The values index both m_Views and VIEW_FILES, and OpenWindow loads by the same index. A change
// to one order has to be made in the other as well.
enum { VIEW_BACKGROUND, VIEW_ACTIVE, VIEW_INACTIVE, VIEW_CLOSE, VIEW_MINIMIZE };
constexpr const char* VIEW_FILES[5] = {"product.bmp", "active.tga", "inactive.tga", "close.tga", "minimize.tga"};

CltString data_file(const char* name) { return clt_JoinPath(g_Env()["DataDir"], name); }

// Gives null both when no page is current and when the current page is of another kind; OnMessage
// tests for that before using it.
PvxButtonPage* current_button_page() { return dynamic_cast<PvxButtonPage*>(pvx_Main().GetCurrentPage()); }

// On desktops of 8 bits or fewer the picture goes through the draw system's palette: each
// channel to the nearest of the six levels of its colour cube.
void through_palette(CltImage& image) {
  for (std::int32_t y = 0; y < image.m_nHeight; ++y)
    for (std::int32_t x = 0; x < image.m_nWidth; ++x) {
      std::uint8_t* p = image.PixelAddress(x, y);
      // Adding 25 before the division by 51 rounds to the nearest level: 25 becomes 0, 26 becomes
      // 51, 229 becomes 204 and 230 becomes 255. Only the first three bytes of the pixel are
      // changed.
      for (int k = 0; k < 3; ++k) p[k] = static_cast<std::uint8_t>((p[k] + 25) / 51 * 51);
    }
}

}  // namespace

// The numbers are table positions, not a running count: with entry 2 of three hidden the result is
// 1 and 3.
std::vector<std::uint32_t> PvxButtonPage::Shown() const {
  std::vector<std::uint32_t> shown;
  for (std::int32_t i = 0; i < m_nCount && i < MAX_BUTTONS; ++i)
    if (m_Buttons[i]) shown.push_back(static_cast<std::uint32_t>(i + 1));
  return shown;
}

// Clears the pointers without touching the controls, for the case where the tree has already been
// deleted. If they were kept, a later DestroyButtons would pass deleted buttons to RemoveChild.
void PvxButtonPage::ForgetButtons() {
  for (CltTextButton*& button : m_Buttons) button = nullptr;
}

// Makes one child of the background per table entry, stacks them from BUTTON_TOP down, lets the
// page react through OnButtonsCreated and then chooses the focus. It needs the host and background
// that OpenWindow makes.
std::uint32_t PvxButtonPage::CreateButtons() {
  CTlxLauncher& launcher = tlx_Launcher();
  const std::uint32_t* table = GetButtonTable();
  const CltRect u = launcher.m_ButtonNormal.GetCellRect(0, 0);
  // Without a table or a window tree there is nothing to attach buttons to; the call still returns
  // 1, and m_nCount keeps its earlier value.
  if (!table || !launcher.m_pHost || !launcher.m_pBackground) return 1;
  const CltRect b = launcher.m_pBackground->Bounds();
  // Centres the normal plate's width on the background: a 640 pixel picture and a 240 pixel plate
  // give x = 200.
  const std::int32_t x = (b.Width() - u.Width()) >> 1;
  std::int32_t count = 0, y = BUTTON_TOP;
  std::uint32_t id = FIRST_BUTTON_ID;
  for (std::int32_t i = 0; table[i] != 0 && i < MAX_BUTTONS; ++i, ++count, ++id) {
    // The loop header still advances the index, count and id, so later buttons keep their numbers.
    // Only y stays put, which closes the gap on the screen.
    if (m_Marks[i] == -1) continue;
    auto* button = static_cast<CltTextButton*>(
        launcher.m_pBackground->CreateChild(CLT_TEXT_BUTTON_CLASS, {x, y, 0, 0}, CLT_VISIBLE | CLT_FOCUSABLE, id));
    m_Buttons[i] = button;
    if (!button) continue;
    button->Setup(launcher.m_ButtonFont, m_pMain->GetText(table[i]), &launcher.m_ButtonNormal,
                  &launcher.m_ButtonPressed, &launcher.m_ButtonFocused);
    button->SetSound(clt_JoinPath(g_Env()["DataDir"], "HOVER"));
    y += BUTTON_STEP;
  }
  m_nCount = count;
  OnButtonsCreated();
  // The saved index may come from a page with more buttons or from a control that is no page
  // button, so anything outside this page's range falls back to the first button.
  std::int32_t k = launcher.m_nFocusIndex;
  if (k >= count || k < 0) k = 0;
  CltTextButton* focus = launcher.m_bRestoreFocus ? m_Buttons[k] : m_Buttons[0];
  // The slot is null when its entry was hidden or could not be created; the focus is then left
  // alone.
  if (focus) {
    launcher.m_pHost->SetFocus(focus);
    focus->OnInitialFocus();
  }
  return 1;
}

// With remember set, the focused button's index is saved and the next page starts on its first
// button. Without it, the next CreateButtons returns to the saved index. There is one saved index
// for the whole launcher, not one per page.
std::uint32_t PvxButtonPage::DestroyButtons(bool remember) {
  CTlxLauncher& launcher = tlx_Launcher();
  if (remember) {
    launcher.m_bRestoreFocus = false;
    // The focused id 103 gives index 2. An id outside the page's buttons gives a negative or a
    // very large index, which CreateButtons turns into 0.
    launcher.m_nFocusIndex = launcher.m_pHost ? static_cast<std::int32_t>(launcher.m_pHost->FocusId()) - FIRST_BUTTON_ID
                                              : 0;
  } else {
    launcher.m_bRestoreFocus = true;
  }
  for (std::int32_t i = 0; i < m_nCount && i < MAX_BUTTONS; ++i)
    if (m_Buttons[i]) {
      // The slot is cleared even when the background is gone, so no pointer to a removed button
      // stays behind.
      if (launcher.m_pBackground) launcher.m_pBackground->RemoveChild(m_Buttons[i]);
      m_Buttons[i] = nullptr;
    }
  return 0;
}

std::uint32_t PvxButtonPage::HideButton(std::uint32_t n) {
  // The subtraction is unsigned, so a number of 0 wraps to a huge index and fails the range test
  // below instead of writing before the array.
  const std::uint32_t k = (n & 0xFFFF) - 1;
  if (k < MAX_BUTTONS) m_Marks[k] = -1;
  return n;
}

// Returns 0 for any key press and 1 for everything else, whether or not a button was pressed.
platform::Lresult PvxButtonPage::OnPageMessage(std::uint32_t message, platform::Wparam wparam, platform::Lparam lparam) {
  (void)lparam;
  if (message == platform::WM_KEYDOWN) {
    // Escape acts as the last button. m_nCount includes hidden entries, so it matches that
    // button's case number even on a shortened page.
    if (wparam == static_cast<platform::Wparam>(platform::VK_ESCAPE)) OnButton(static_cast<std::uint32_t>(m_nCount));
    return 0;
  }
  // Button ids start at 101, so taking 100 off gives the 1-based number: id 103 is button 3.
  if (message == platform::WM_COMMAND && tlx_Launcher().m_pBackground)
    OnButton(static_cast<std::uint32_t>(wparam - 100));
  return 1;
}

CTlxLauncher& tlx_Launcher() {
  // The initialiser runs once, on the first call. RegisterLauncher is called inside it, so that
  // function must not call tlx_Launcher itself: entering the initialisation of a static again from
  // within is undefined.
  static CTlxLauncher* launcher = [] {
    auto* made = new CTlxLauncher;  // lives to the end, as the static object it stands for
    pvx_Main().RegisterLauncher(made);
    return made;
  }();
  return *launcher;
}

// Fills in the product's directory and returns whether the start may go on. The current directory
// is changed before the sound check, so it stays changed even if the user then declines.
std::uint32_t CTlxLauncher::OnStartProduct(std::uint32_t context, CltString& parameters, CltString& directory) {
  (void)context;
  (void)parameters;
  directory = clt_JoinPath(g_Env()["LauncherDir"], "\\Game");
  platform::set_current_directory(g_Env()["SourceDir"].c_str());
  if (m_pMain->CheckDirectSound()) return 1;
  // Asked only when the sound check fails. No is the preselected answer, and any result other than
  // IDNO lets the product start.
  return platform::message_box(platform::Window{}, m_pMain->GetText(20499).c_str(), m_pMain->GetText(65280).c_str(),
                               platform::MB_YESNO | platform::MB_ICONQUESTION | platform::MB_DEFBUTTON2) !=
         platform::IDNO;
}

// CloseDown also runs when OpenWindow fails, because the pictures are loaded before the window is
// made and have to be freed either way. The result is 0 on every path.
std::uint32_t CTlxLauncher::Run() {
  if (m_bNoScreen) {
    clt_Trace("Launcher window: no screen to show it on\n");
    return 0;
  }
  if (OpenWindow()) RunMessageLoop();
  CloseDown();
  return 0;
}

// The order matters: the pictures are loaded first because WM_CREATE, handled during
// create_window, takes the window's size from the background. The host needs that size, the
// background picture needs the host, and the first page needs both.
bool CTlxLauncher::OpenWindow() {
  m_pTitleBar = nullptr;
  m_TitleFont = {"DejaVuSans-Bold.ttf", 15};
  m_ButtonFont = {"DejaVuSans.ttf", 30};
  // The outline when its file is sound; a rectangular window otherwise.
  if (const auto rects = clt_ReadRegionFile(CLSID_CltFileStream, data_file("product.rgn").c_str()))
    m_Region = *rects;
  else
    clt_Trace("Launcher window: no sound outline in product.rgn, the window stays rectangular\n");
  m_bDrawDib = clt_GetScreenDepth() <= 8;
  m_ImageStore.SetBaseFolder(g_Env()["DataDir"]);
  const CltDibImage prototype;
  for (int v = 0; v < 5; ++v) {
    m_Views[v] = new CltBitmapView;
    if (!m_Views[v]->LoadFile(prototype, data_file(VIEW_FILES[v]).c_str()))
      clt_Trace("Launcher window: cannot read the skin picture %s\n", VIEW_FILES[v]);
  }
  for (auto [image, name] : {std::pair<CltImage*, const char*>{&m_ButtonNormal, "unselect.tga"},
                             {&m_ButtonPressed, "pressed.tga"}, {&m_ButtonFocused, "focused.tga"}})
    if (!clt_LoadImageFile(CLSID_CltFileStream, *image, data_file(name).c_str()))
      clt_Trace("Launcher window: cannot read the skin picture %s\n", name);
  // Converted only after a successful load. The later uses test m_pBits, so a missing icon leaves
  // out both the window icon and the one drawn over the title bar.
  if (clt_LoadImageFile(CLSID_CltFileStream, m_SmallIcon, data_file("icon.tga").c_str()))
    m_SmallIcon.Convert(*clt_BuiltInFormat(PF_BGRA32));

  CltString class_name;
  clt_RegisterWindowClass(class_name, CS_DBLCLKS, 1, 0, 1);
  platform::Window_Desc desc;
  desc.class_name = class_name.c_str();
  // The window procedure holds a bare pointer to the launcher, which is never deleted, so the
  // pointer stays good for as long as messages can arrive.
  desc.proc = [this](platform::Window w, std::uint32_t m, platform::Wparam wp, platform::Lparam lp) {
    return clt_WindowProc(this, w, m, wp, lp);
  };
  (void)WS_POPUP_SYSMENU;  // a borderless window with the system's close request, made below
  // Made at the picture's size, which WM_CREATE gives it again: a desktop that places a
  // window when it first shows it then puts it where WM_CREATE does.
  if (const CltImage* background = m_Views[VIEW_BACKGROUND]->Image())
    desc.rect = {0, 0, background->m_nWidth, background->m_nHeight};
  // By the time this call succeeds WM_CREATE has set m_rcBackground and m_rcHost, which are used
  // below. On failure the caller skips the message loop.
  if (!platform::create_window(desc) || !IsWindowOpen()) return false;
  platform::show_window(m_hWnd, platform::Show::show_normal);
  platform::set_focus(m_hWnd);
  if (m_SmallIcon.m_pBits)
    platform::set_window_icon(m_hWnd, m_SmallIcon.FirstPixel(), m_SmallIcon.m_nWidth, m_SmallIcon.m_nHeight,
                              m_SmallIcon.RowStep());
  if (!m_Region.empty()) {
    std::vector<platform::Rect> shape;
    for (const CltRect& r : m_Region) shape.push_back({r.left, r.top, r.right, r.bottom});
    if (!platform::shape_window(m_hWnd, shape)) clt_Trace("Launcher window: the display cannot shape it\n");
  }
  m_pHost = new CltWindowHost;
  m_pHost->Create(nullptr, m_rcHost, CLT_VISIBLE, 0);
  m_pHost->AttachWindow(m_hWnd);
  m_pBackground = static_cast<CltPicture*>(m_pHost->CreateChild(CLT_PICTURE_CLASS, m_rcBackground, CLT_VISIBLE,
                                                                ID_BACKGROUND));
  if (m_pBackground) {
    m_pBackground->SetBitmap(*m_Views[VIEW_BACKGROUND], m_rcBackground.left, m_rcBackground.top);
    m_pBackground->EnableDrag(false);
  }
  platform::set_window_title(m_hWnd, g_Env()["ProductName"].c_str());
  OnWindowCreated();
  platform::update_window(m_hWnd);
  m_pMain->PlayWave("OPEN", 0);
  // Shown last because CreateButtons makes no buttons without the host and background. A state
  // other than these three leaves the window with no page chosen here.
  if (m_pMain->m_dwState == PVX_STATE_INSTALLED) m_pMain->ShowPage("LAUNCH");
  else if (m_pMain->m_dwState == PVX_STATE_NOT_INSTALLED) m_pMain->ShowPage("INSTALL");
  else if (m_pMain->m_dwState == PVX_STATE_UNINSTALL) m_pMain->ShowPage("UNINSTALL");
  return true;
}

// Ends when get_message reports the quit message, which OnMessage posts on WM_DESTROY.
void CTlxLauncher::RunMessageLoop() {
  platform::Message msg;
  while (platform::get_message(msg)) {
    platform::translate_message(msg);
    platform::dispatch_message(msg);
  }
}

// Takes everything down after the loop, or after a failed opening. Each pointer is cleared once
// its object is gone, so a second call finds nothing left to delete.
void CTlxLauncher::CloseDown() {
  if (IsWindowOpen()) platform::destroy_window(m_hWnd);
  // The host goes before the views further down, because the controls in its tree were set up with
  // those views.
  delete m_pHost;
  m_pHost = nullptr;
  m_pBackground = nullptr;
  m_pTitleBar = nullptr;
  m_pCloseButton = m_pMinimizeButton = nullptr;
  // The pages' buttons went with the tree.
  for (std::int32_t s = m_pMain->m_Pages.Begin(); s != m_pMain->m_Pages.End(); s = m_pMain->m_Pages.Next(s))
    if (auto* page = dynamic_cast<PvxButtonPage*>(m_pMain->m_Pages[s])) page->ForgetButtons();
  for (CltBitmapView*& view : m_Views) {
    delete view;
    view = nullptr;
  }
  m_Region.clear();
}

// The control tree sees each message first, then the window's own cases, and what is left goes to
// the page. The page is looked up before the tree runs, so a page change made there does not
// redirect the message in hand.
platform::Lresult CTlxLauncher::OnMessage(std::uint32_t message, platform::Wparam wparam, platform::Lparam lparam) {
  PvxButtonPage* page = current_button_page();
  // There is no host yet during WM_CREATE, since OpenWindow makes it after the window.
  if (m_pHost) m_pHost->HandleMessage(message, wparam, lparam);
  switch (message) {
    case platform::WM_CREATE: {
      const CltImage* background = m_Views[VIEW_BACKGROUND] ? m_Views[VIEW_BACKGROUND]->Image() : nullptr;
      // Without a background picture the rectangle is empty and the window gets no size, but
      // creation still goes on.
      m_rcBackground = background ? background->GetCellRect(0, 0) : CltRect{};
      m_rcHost = m_rcBackground;
      const std::int32_t w = m_rcHost.right, h = m_rcHost.bottom;
      // Halved towards minus infinity, so a picture wider than the desktop sits evenly.
      const std::int32_t x = (platform::screen_width() - w) >> 1, y = (platform::screen_height() - h) >> 1;
      platform::set_window_rect(m_hWnd, {0, 0, w, h});
      platform::make_borderless_at(m_hWnd, x, y);
      return 0;
    }
    case platform::WM_DESTROY: platform::post_quit_message(0); return 0;
    case platform::WM_ACTIVATE:
      // The high word tells that the window is minimised, so activating it from that state brings
      // it back to its normal size.
      if (platform::high_word(wparam) && platform::low_word(wparam) == platform::WA_ACTIVE)
        platform::show_window(m_hWnd, platform::Show::show_normal);
      if (m_pTitleBar) {
        // A low word of 0 means the window is losing activation and selects the inactive bar;
        // other values select the active one.
        m_pTitleBar->SetLook(*m_Views[platform::low_word(wparam) ? VIEW_ACTIVE : VIEW_INACTIVE], m_strTitle,
                             &m_TitleFont);
        m_pTitleBar->Invalidate(m_pTitleBar->Bounds());
      }
      return 0;
    case platform::WM_PAINT: {
      const platform::Paint_Info info = platform::begin_paint(m_hWnd);
      const std::uint32_t result = Paint(info);
      platform::end_paint(m_hWnd, info);
      return result;
    }
    case platform::WM_CLOSE: CloseSequence(); return 0;
    case platform::WM_SYSCOMMAND:
      // The window manager's close request always closes, with a page or without one.
      if ((wparam & 0xFFF0) == platform::SC_CLOSE) {
        CloseSequence();
        return 0;
      }
      break;
    case platform::WM_KEYDOWN:
      // Of the keys, only Escape is passed on to the page; the others end here, after the control
      // tree has seen them.
      if (wparam == static_cast<platform::Wparam>(platform::VK_ESCAPE) && page)
        return page->OnPageMessage(message, wparam, lparam);
      return 0;
    case platform::WM_COMMAND:
      switch (platform::low_word(wparam)) {
        case 1:
        case ID_CLOSE: CloseSequence(); return 0;
        case ID_MINIMIZE:
          m_pMain->PlayWave(nullptr, 0);
          platform::show_window(m_hWnd, platform::Show::minimize);
          return 0;
        // Everything that is not a window control is taken as a page button, and OnPageMessage
        // turns its id into a number.
        default: return page ? page->OnPageMessage(message, wparam, lparam) : 0;
      }
    case platform::WM_LBUTTONDBLCLK:
      if (platform::get_key_state(platform::VK_SHIFT) < 0 && platform::get_key_state(platform::VK_CONTROL) < 0)
        m_pMain->ShowMessageBox(m_pMain->m_strVersionText, MB_ICONINFORMATION);
      return 0;
    default: break;
  }
  // CltWindow's own handling is reached only when no button page is current.
  return page ? page->OnPageMessage(message, wparam, lparam) : CltWindow::HandleMessage(message, wparam, lparam);
}

// Draws the damaged rectangle into a back buffer and copies it to the window in one step, so
// half-drawn controls do not show.
std::uint32_t CTlxLauncher::Paint(const platform::Paint_Info& paint) {
  // The window is shown before the host is made, so a paint request can arrive with nothing to
  // draw; WM_PAINT still calls end_paint afterwards.
  if (!m_pHost) return 0;
  CltDeviceContext window_context;
  window_context.window = m_hWnd;
  CltDC surface(&window_context);
  const CltRect r{paint.rect.left, paint.rect.top, paint.rect.right, paint.rect.bottom};
  CltBitmapView back;
  if (!back.CreateBackBuffer(surface.Handle(), r)) return 0;
  m_pHost->Paint(back, r);
  // The icon over the title bar, on every paint.
  if (m_SmallIcon.m_pBits) clt_CreateImageFilter()->BlendImage(0, *back.Image(), m_SmallIcon, 6 - r.left, 7 - r.top);
  // Done after the icon is blended, so the icon's colours are reduced together with the rest.
  if (m_bDrawDib) through_palette(*back.Image());
  surface.BitBlt(r.left, r.top, r.Width(), r.Height(), back.Surface()->Handle(), r.left, r.top);
  return 0;
}

// Stores the title even without a window tree. Otherwise it replaces the whole title bar,
// including the minimise and close buttons, which are its children.
std::uint32_t CTlxLauncher::SetTitle(const CltString& title) {
  m_strTitle = title;
  if (!m_pBackground) return 1;
  // The old bar has to go first; otherwise two bars with the same id would lie on the background.
  if (m_pTitleBar) m_pBackground->RemoveChild(m_pTitleBar);
  m_pTitleBar = static_cast<CltTitleBar*>(
      m_pBackground->CreateChild(CLT_TITLE_BAR_CLASS, {0, 0, 500, 30}, CLT_VISIBLE, ID_TITLE_BAR));
  if (!m_pTitleBar) return 1;
  m_pTitleBar->SetLook(*m_Views[VIEW_ACTIVE], m_strTitle, &m_TitleFont);
  // Each button's picture has one cell, so the same cell serves all three looks.
  const CltImageButton::Cell cell{0, 0};
  m_pMinimizeButton = static_cast<CltImageButton*>(
      m_pTitleBar->CreateChild(CLT_IMAGE_BUTTON_CLASS, {}, CLT_VISIBLE, ID_MINIMIZE));
  if (m_pMinimizeButton) {
    m_pMinimizeButton->SetCells(*m_Views[VIEW_MINIMIZE], m_Views[VIEW_MINIMIZE]->Image(), cell, cell, cell);
    m_pMinimizeButton->SetPosition(450, 0);
  }
  m_pCloseButton =
      static_cast<CltImageButton*>(m_pTitleBar->CreateChild(CLT_IMAGE_BUTTON_CLASS, {}, CLT_VISIBLE, ID_CLOSE));
  if (m_pCloseButton) {
    m_pCloseButton->SetCells(*m_Views[VIEW_CLOSE], m_Views[VIEW_CLOSE]->Image(), cell, cell, cell);
    m_pCloseButton->SetPosition(470, 0);
  }
  return 1;
}

void CTlxLauncher::CloseSequence() {
  m_pMain->InvokeHelp(2, 0);
  m_pMain->PlayWave(nullptr, 0);
  if (IsWindowOpen()) platform::destroy_window(m_hWnd);
  // Clearing the handle makes IsWindowOpen false, so CloseDown does not destroy the window a
  // second time.
  m_hWnd = {};
}

std::uint32_t CTlxLauncher::DestroyLauncherWindow() {
  if (IsWindowOpen()) platform::destroy_window(m_hWnd);
  m_hWnd = {};
  return 1;
}

void CTlxLauncher::AppendVersionInfo(CltString& text) {
  AppendVersionLine(text, "CTlxLauncher", "$Version: 0 $", "$Revision: 14 $", "$Modtime: 9/25/01 1:23p $");
}

std::uint32_t CTlxLauncher::GetBuildNumber() {
  return static_cast<std::uint32_t>(std::atoi(CltString("$Build: 3 $").KeywordValue().c_str()));
}

void pvx_ConstructStatics() {
  // The launcher is created and registered before the pages, whose constructors register with the
  // same pvx_Main object.
  tlx_Launcher();
  construct_pages();
  clt_Globals();
  pvx_Main();
  g_Env();
  static CltDebugSink debug_sink;
}
