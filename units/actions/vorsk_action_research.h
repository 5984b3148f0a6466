// The research action (type 103): researches one technology in a building. The player's
// research state checks and charges the cost, accumulates the time and applies the effect;
// the action drives it at the building's work rate, reports the outcome, and for era
// advances shows a progress bar in the Game Screen's era panel.
//
// Saved record, after the base record: research id (2), request tag (4).
#pragma once

#include "units/actions/vorsk_action.h"

class pnl_txt;

class VORSK_Action_Research : public KVO_Action {
 public:
  VORSK_Action_Research(KVO_Static_Object* building, int16_t research_id, int32_t request_tag);
  VORSK_Action_Research(KVO_Byte_Reader& in, KVO_Static_Object* building);
  ~VORSK_Action_Research() override;

  void save(KVO_Byte_Writer& out) override;
  void first_in_stack(int fresh) override;
  uint8_t update() override;
  int stop() override;
  void get_progress(int16_t& research_id, int16_t& percent) const;
  // ---- added slots ----
  virtual void update_progress_display();
  virtual void clear_progress_display();

  // The era bar's full length in pixels.
  static constexpr int ERA_BAR_LENGTH = 110;

  int16_t research_id = -1;
  int32_t request_tag = -1;

 private:
  bool is_era_advance() const;
  bool shows_display() const;
  void fail();
};

// The era panel of the Game Screen, which the research action drives. The Game Screen sets it
// while it exists (null otherwise) with its reset to the player's current era.
struct Era_Panel_Host {
  pnl_txt* panel = nullptr;
  void (*reset_text)(void* screen) = nullptr;
  void* screen = nullptr;
};
Era_Panel_Host& era_panel_host();
