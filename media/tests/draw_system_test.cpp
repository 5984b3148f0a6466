// The draw system: set-up, modes, palette and its derived tables, presenting, restoring.
#include "draw_fixture.h"

using namespace platform;

// Checks the draw system against a simulated display. Palette indices go into the back buffer,
// present carries them over, and the last frame of direct_draw gives back what would be seen: one
// index for each pixel and the palette to look it up in. The TEST_F cases start from the fixture's
// 64 x 48 window; the plain TEST cases that need a display reset the simulation and build a system
// of their own. The simulated desktop and its pending failures are shared state, so a reset has to
// come before they are set, not after.
TEST_F(Draw_Fixture, SetUpMakesTheStandardAreasAndStartsBlack) {
  ASSERT_NE(system->back_buffer, nullptr);
  ASSERT_NE(system->primary_area, nullptr);
  EXPECT_EQ(system->back_buffer->get_name(), "Back Buffer");
  EXPECT_EQ(system->primary_area->get_name(), "Primary Surface");
  EXPECT_EQ(system->back_buffer->width, 64);
  EXPECT_EQ(system->back_buffer->height, 48);
  EXPECT_EQ(system->areas().size(), 2u);
  system->back_buffer->clear(nullptr, 0);
  system->present();
  const Presented_Frame& f = system->direct_draw->last_frame();
  ASSERT_EQ(f.width, 64);
  ASSERT_EQ(f.height, 48);
  // The colour is compared, not the index: black must come out after the lookup. ASSERT stops at
  // the first wrong pixel instead of reporting up to 3072 of them.
  for (std::uint8_t v : f.indices) ASSERT_EQ(f.palette[v], (Palette_Entry{0, 0, 0, 0}));
}

// setup answers 0 for each of these failures, and error tells two of them apart: 2 for direct
// drawing in a window on a 16-bit desktop, 1 when the display object cannot be created. For GDI
// drawing only the answer 0 is fixed.
TEST(Draw_System, WindowedOnADeepDesktopFailsWithError2) {
  display_simulation::reset();
  display_simulation::set_desktop_mode({1024, 768, 16});
  KVO_Draw_System ds;
  EXPECT_EQ(ds.setup(0, Window{}, nullptr, KVO_Draw_System::DRAWING_DIRECT, KVO_Draw_System::SCREEN_WINDOWED, 640,
                     480, 0),
            0);
  EXPECT_EQ(ds.error, 2);
  KVO_Draw_System gdi;
  EXPECT_EQ(gdi.setup(0, Window{}, nullptr, KVO_Draw_System::DRAWING_GDI, KVO_Draw_System::SCREEN_WINDOWED, 640, 480,
                      0),
            0);
  // Without this reset the 16-bit desktop would still be in force, and the create failure could
  // not be told from the refusal above.
  display_simulation::reset();
  display_simulation::fail_next_create();
  KVO_Draw_System none;
  EXPECT_EQ(none.setup(0, Window{}, nullptr, KVO_Draw_System::DRAWING_DIRECT, KVO_Draw_System::SCREEN_WINDOWED, 640,
                       480, 0),
            0);
  EXPECT_EQ(none.error, 1);
  display_simulation::reset();
}

// A height of 0 asks by width and depth alone, while any other height has to match as well: 320 x
// 200 and 320 x 240 are offered, 320 x 480 is not. Depth counts separately, so 1280 x 1024 passes
// at 8 bits and fails at 16.
TEST(Draw_System, ModeSupportTable) {
  display_simulation::reset();
  display_simulation::set_desktop_mode({1600, 1200, 8});
  KVO_Draw_System ds;
  // The argument 1 asks for full-screen modes. No setup has run on this system: enumerating is
  // enough for is_mode_supported to answer.
  ds.enumerate_modes(1);
  struct Case {
    int w, h, bits, want;
  } cases[] = {{640, 0, 8, 1},     {800, 0, 8, 1},     {1024, 0, 16, 1},  {1280, 1024, 8, 1},
               {1280, 1024, 16, 0}, {1600, 0, 32, 0},   {320, 200, 8, 1},  {320, 240, 32, 1},
               {320, 480, 8, 0},   {512, 384, 8, 0},   {640, 480, 15, 0}, {1600, 1200, 8, 1}};
  for (const Case& c : cases) EXPECT_EQ(ds.is_mode_supported(c.w, c.h, c.bits), c.want) << c.w << "x" << c.h << "x" << c.bits;
  KVO_Draw_System windowed;
  // The desktop changes after the system is constructed, so its mode has to be read by
  // enumerate_modes. In a window 16 bits is refused on this 8-bit desktop, though full screen
  // offered it above.
  display_simulation::set_desktop_mode({1024, 768, 8});
  windowed.enumerate_modes(0);
  EXPECT_EQ(windowed.is_mode_supported(1024, 0, 8), 1);
  EXPECT_EQ(windowed.is_mode_supported(1280, 0, 8), 0);
  EXPECT_EQ(windowed.is_mode_supported(640, 0, 16), 0);
  display_simulation::reset();
}

// A size larger than the desktop in either direction is not offered, full screen (where the
// desktop shows the picture scaled) or in a window; 800 x 600 always is.
TEST(Draw_System, SizesLargerThanTheDesktopAreNotOffered) {
  // Both directions count even though only a width is asked for: on a 1280 x 800 desktop the width
  // 1280 fits, but the size that goes with it is 1280 x 1024, which is 224 lines too high. The 640
  // x 480 row holds the exception for 800 x 600.
  struct Case {
    int desktop_w, desktop_h, full_screen, w, want;
  } cases[] = {{1024, 768, 1, 1024, 1}, {1024, 768, 1, 1280, 0}, {1024, 768, 0, 1280, 0},
               {1280, 800, 1, 1280, 0}, {1280, 800, 0, 1280, 0}, {1280, 1024, 1, 1280, 1},
               {1280, 1024, 0, 1280, 1}, {1280, 1024, 0, 1600, 0}, {640, 480, 1, 800, 1},
               {800, 600, 1, 1024, 0},  {800, 600, 0, 1024, 0}};
  for (const Case& c : cases) {
    display_simulation::reset();
    display_simulation::set_desktop_mode({c.desktop_w, c.desktop_h, 8});
    // A new system for each row keeps modes enumerated for an earlier desktop out of the answer.
    KVO_Draw_System ds;
    ds.enumerate_modes(c.full_screen);
    EXPECT_EQ(ds.is_mode_supported(c.w, 0, 8), c.want)
        << c.w << " on " << c.desktop_w << "x" << c.desktop_h << (c.full_screen ? " full screen" : " windowed");
  }
  display_simulation::reset();
}

// set_palette overwrites entries 0 and 255 with black and white whatever the GDI palette holds,
// then the derived tables and the display palette follow from the result. With no palette the
// entries go to black, but 255 is still white.
TEST_F(Draw_Fixture, SetPaletteForcesBlackAndWhiteAndFillsTheTables) {
  std::vector<Palette_Entry> entries(256, Palette_Entry{200, 100, 50, 0});
  Gdi_Palette pal(entries);
  system->set_palette(&pal);
  EXPECT_EQ(system->palette[0], (Palette_Entry{0, 0, 0, 0}));
  EXPECT_EQ(system->palette[255], (Palette_Entry{255, 255, 255, 0}));
  EXPECT_EQ(system->palette[7], (Palette_Entry{200, 100, 50, 0}));
  // Five bits for each colour: 200 >> 3 = 25, 100 >> 3 = 12 and 50 >> 3 = 6, packed as 25 << 10 |
  // 12 << 5 | 6 = 0x6586.
  EXPECT_EQ(palette_rgb15[7], (200u >> 3 << 10) | (100u >> 3 << 5) | (50u >> 3));
  // The split table keeps all eight bits: red in the upper half and green in the lower half of the
  // first word, 0x00C80064 here, and blue alone in the second.
  EXPECT_EQ(palette_rgb_split[7][0], (200u << 16) | 100u);
  EXPECT_EQ(palette_rgb_split[7][1], 50u);
  EXPECT_EQ(system->dd_palette->entries()[7], (Palette_Entry{200, 100, 50, 0}));
  system->set_palette(nullptr);
  EXPECT_EQ(system->palette[7], (Palette_Entry{0, 0, 0, 0}));
  EXPECT_EQ(system->palette[255], (Palette_Entry{255, 255, 255, 0}));
}

// Indices 1 to 9 and 246 to 254 are left out of the search, so asking for the exact colour of
// entry 5 gives some other index. Entries 0 and 255 do take part and are found by their own
// colours.
TEST_F(Draw_Fixture, NearestColourNeverAnswersASystemEntry) {
  Palette_Entries p = ramp();
  system->set_palette_entries(0, 256, p.data());
  for (int i = 0; i < 256; ++i) {
    const std::uint8_t got = system->find_nearest_color(p[i].red, p[i].green, p[i].blue);
    if ((i >= 1 && i <= 9) || (i >= 246 && i <= 254)) {
      EXPECT_FALSE((got >= 1 && got <= 9) || (got >= 246 && got <= 254)) << i;
    } else {
      EXPECT_EQ(got, i);
    }
  }
  // All entries equal: the lowest searchable index wins.
  Palette_Entries same{};
  same.fill(Palette_Entry{10, 20, 30, 0});
  system->set_palette_entries(0, 256, same.data());
  EXPECT_EQ(system->find_nearest_color(10, 20, 30), 0);
  // With entry 0 now black the search passes over 1 to 9, which still match exactly, and the first
  // equal entry it may answer is 10.
  same[0] = Palette_Entry{0, 0, 0, 0};
  system->set_palette_entries(0, 256, same.data());
  EXPECT_EQ(system->find_nearest_color(10, 20, 30), 10);
  EXPECT_EQ(system->find_nearest_color(0, 0, 0), 0);
}

// The grid has 16 x 16 cells of 4 x 3 pixels, so each index from 0 to 255 appears once as a cell.
// Pixel (13, 7) gets 2 * 16 + 3 = 35, which the ramp shows as (35, 220, 245). Entry 0 is green
// here, as set_palette_entries does not force black the way set_palette does.
TEST_F(Draw_Fixture, GridOfAllIndicesIsPresentedInExactlyThePaletteColours) {
  Palette_Entries p = ramp();
  system->set_palette_entries(0, 256, p.data());
  KVO_Draw_Area* back = system->back_buffer;
  // The rows are written only between lock and unlock, and both calls pass the same name.
  ASSERT_NE(back->lock("test", 1), nullptr);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) back->rows[y][x] = static_cast<std::uint8_t>((y / 3) * 16 + x / 4);
  back->unlock("test");
  system->present();
  const Presented_Frame& f = system->direct_draw->last_frame();
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) {
      const Palette_Entry shown = f.palette[f.indices[y * 64 + x]];
      ASSERT_EQ(shown, p[(y / 3) * 16 + x / 4]) << x << "," << y;
    }
}

// The first present puts 9 everywhere. The back buffer then holds nothing but 4, so a 9 left in
// the frame marks a pixel the second present did not touch. The rectangle is cut to columns 0 to
// 10 and rows 0 to 47; with inclusive corners column 10 is copied and column 11 is not.
TEST_F(Draw_Fixture, PresentOfARectangleIsCutToTheScreen) {
  system->back_buffer->clear(nullptr, 9);
  system->present();
  system->back_buffer->clear(nullptr, 4);
  const Display_Rect r{-5, -3, 10, 200};  // inclusive corners
  system->present(&r);
  const Presented_Frame& f = system->direct_draw->last_frame();
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) ASSERT_EQ(f.indices[y * 64 + x], x <= 10 ? 4 : 9) << x << "," << y;
}

// The four answers of restore_surfaces in turn: 0 when nothing was lost, 1 while another program's
// display mode is in force, 2 when the surfaces came back, 3 when restoring failed. After a 2 the
// picture has to be drawn again, because the areas come back cleared.
TEST_F(Draw_Fixture, RestoringLostSurfaces) {
  EXPECT_EQ(system->restore_surfaces(), 0);
  display_simulation::lose_surfaces();
  const Display_Mode other{640, 480, 16};
  display_simulation::set_foreign_mode(&other);
  EXPECT_EQ(system->restore_surfaces(), 1);
  EXPECT_TRUE(system->primary->is_lost()) << "another program holds the screen: nothing changes";
  display_simulation::set_foreign_mode(nullptr);
  EXPECT_EQ(system->restore_surfaces(), 2);
  EXPECT_EQ(system->restored, 1u);
  EXPECT_EQ(system->back_buffer->restored, 1u);
  ASSERT_NE(system->back_buffer->lock("t", 1), nullptr);
  EXPECT_EQ(system->back_buffer->rows[5][5], 0) << "restored areas are cleared";
  system->back_buffer->unlock("t");
  // The restored flags on the system and its areas stay set until this call, so each user of an
  // area can still notice that its contents are gone.
  system->clear_restored_flags();
  EXPECT_EQ(system->restored, 0u);
  EXPECT_EQ(system->back_buffer->restored, 0u);

  display_simulation::lose_surfaces();
  display_simulation::fail_next_restores(DISPLAY_ERR_GENERIC, 1);
  EXPECT_EQ(system->restore_surfaces(), 3);
}

// A refused size such as 801 x 600 must leave the running mode as it was. An accepted one replaces
// the primary surface, so the area wrapped around it has to be pointed at the new one.
TEST(Draw_System, FullScreenModeChangeRebuildsTheSurfaces) {
  display_simulation::reset();
  reset_windows_for_tests();
  Window_Desc desc;
  desc.title = "full";
  desc.style = Window_Style::popup;
  desc.rect = Rect{0, 0, 640, 480};
  const Window w = create_window(desc);
  KVO_Draw_System ds;
  ASSERT_EQ(ds.setup(0, w, nullptr, KVO_Draw_System::DRAWING_DIRECT, KVO_Draw_System::SCREEN_FULL, 640, 480, 0), 1);
  EXPECT_EQ(ds.display_mode_set, 1u);
  EXPECT_EQ(ds.primary->width(), 640);
  EXPECT_EQ(ds.change_display_mode(801, 600, 8), 0);
  EXPECT_EQ(ds.width, 640);
  ASSERT_EQ(ds.change_display_mode(800, 600, 8), 1);
  EXPECT_EQ(ds.primary->width(), 800);
  EXPECT_EQ(ds.back_buffer->width, 800);
  EXPECT_EQ(ds.primary_area->get_surface(), ds.primary.get());
  ds.back_buffer->clear(nullptr, 3);
  ds.present();
  EXPECT_EQ(ds.direct_draw->last_frame().width, 800);
  // The last pixel of the new size, 800 * 599 + 799 = 479999, shows that the whole larger frame
  // was presented.
  EXPECT_EQ(ds.direct_draw->last_frame().indices[800 * 599 + 799], 3);
  // The system goes before the windows are reset, since it was set up on one of them.
  ds.shutdown();
  reset_windows_for_tests();
}

// Getting the palette back after another program changed it: in a window the program's
// GDI palette is realised again (and the window redrawn when that changed colours); full
// screen, or without a GDI palette, the program's copy goes to the display palette again.
TEST_F(Draw_Fixture, PaletteMessagesPutTheProgramPaletteBack) {
  Palette_Entries p = ramp();
  for (auto& e : p) e.blue = 13;  // a palette of this test's own, not realised before
  std::vector<Palette_Entry> entries(p.begin(), p.end());
  Gdi_Palette pal(entries);
  system->set_palette(&pal);
  // Clears any redraw already due, so that the update rectangle read below can only come from the
  // palette message.
  EXPECT_TRUE(validate_rect(window, nullptr));
  EXPECT_EQ(system->handle_query_new_palette(), 1) << "first realisation changes colours";
  Rect dirty;
  EXPECT_TRUE(get_update_rect(window, &dirty)) << "and the window is redrawn";
  EXPECT_TRUE(validate_rect(window, nullptr));
  EXPECT_EQ(system->handle_query_new_palette(), 0) << "realised again: nothing changed";
  EXPECT_FALSE(get_update_rect(window, &dirty));

  // Without a GDI palette the program's copy is set again.
  system->set_palette(nullptr);
  system->set_palette_entries(0, 256, p.data());
  const Palette_Entry other{1, 2, 3, 0};
  // Changes the display palette behind the system's back, as another program would. The system's
  // own copy still holds (40, 215, 13) at entry 40, and that is what must return.
  system->dd_palette->set_entries(40, 1, &other);
  system->handle_palette_changed(window);  // the program's own change: nothing to do
  EXPECT_EQ(system->dd_palette->entries()[40], other);
  system->handle_palette_changed(Window{});  // another window's change
  EXPECT_EQ(system->dd_palette->entries()[40], p[40]);
}

TEST(Draw_System, FullScreenReappliesItsPaletteCopy) {
  display_simulation::reset();
  reset_windows_for_tests();
  Window_Desc desc;
  desc.style = Window_Style::popup;
  desc.rect = Rect{0, 0, 640, 480};
  const Window w = create_window(desc);
  KVO_Draw_System ds;
  ASSERT_EQ(ds.setup(0, w, nullptr, KVO_Draw_System::DRAWING_DIRECT, KVO_Draw_System::SCREEN_FULL, 640, 480, 0), 1);
  Palette_Entries p{};
  for (int i = 0; i < 256; ++i) p[i] = {static_cast<std::uint8_t>(i), 9, static_cast<std::uint8_t>(255 - i), 0};
  ds.set_palette_entries(0, 256, p.data());
  const Palette_Entry other{1, 2, 3, 0};
  // The first round calls reapply_palette directly, the second gets there through the palette
  // message. The message answers 0 although entry 77 was put back.
  for (int round = 0; round < 2; ++round) {
    ds.dd_palette->set_entries(77, 1, &other);
    ASSERT_EQ(ds.dd_palette->entries()[77], other);
    if (round == 0) ds.reapply_palette();
    else EXPECT_EQ(ds.handle_query_new_palette(), 0);
    EXPECT_EQ(ds.dd_palette->entries()[77], p[77]) << round;
  }
  ds.shutdown();
  reset_windows_for_tests();
}

// Only DISPLAY_OK gives 0, so an id of 0 can stand for success; the failures in the table all get
// ids from 2200 to 2299.
TEST(Draw_System, BlitErrorIds) {
  struct Case {
    Display_Result r;
    int id;
  } cases[] = {{DISPLAY_OK, 0},
               {DISPLAY_ERR_GENERIC, 2200},
               {DISPLAY_ERR_INVALID_PARAMS, 2202},
               {DISPLAY_ERR_INVALID_RECT, 2205},
               {DISPLAY_ERR_SURFACE_LOST, 2210},
               {DISPLAY_ERR_UNSUPPORTED, 2211},
               {DISPLAY_ERR_SURFACE_BUSY, 2216},
               {display_code(576), 2209},
               {display_code(1), 2299}};
  for (const Case& c : cases) EXPECT_EQ(KVO_Draw_System::get_blit_error_id(c.r), c.id);
}

// The new size is taken from the window when resize_surfaces is called. The primary surface is a
// new one, so its area and its palette have to be attached again.
TEST_F(Draw_Fixture, ResizingTheWindowGivesSurfacesOfTheNewSize) {
  ASSERT_TRUE(set_window_rect(window, Rect{0, 0, 80, 60}));
  system->resize_surfaces();
  EXPECT_EQ(system->width, 80);
  EXPECT_EQ(system->primary->width(), 80);
  EXPECT_EQ(system->primary->height(), 60);
  EXPECT_EQ(system->primary_area->get_surface(), system->primary.get());
  EXPECT_EQ(system->primary_area->width, 80);
  EXPECT_EQ(system->back_buffer->height, 60);
  EXPECT_EQ(system->primary->palette(), system->dd_palette.get());
  // Different colours on the two areas show that present really copies: the last pixel, index
  // 4799, must be the back buffer's 6 and not the 5 already on the primary.
  system->primary_area->clear(nullptr, 5);
  system->back_buffer->clear(nullptr, 6);
  system->present();
  const Presented_Frame& f = system->direct_draw->last_frame();
  ASSERT_EQ(f.width, 80);
  EXPECT_EQ(f.indices[80 * 60 - 1], 6);
}
