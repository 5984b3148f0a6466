// Videos and campaign scenes around a game: where a scenario's video is looked for, the
// video window that plays it full-size over the game's window in the video display mode
// (game mode 1), and what follows its end: a start video leads into play, an end video to
// its screen. A video that cannot be found or played ends at once, and its end step runs.
#pragma once

#include <string>

class VORSK_Game;

enum Video_Kind { VIDEO_NONE = -1, VIDEO_START = 3, VIDEO_END = 4 };

// The file of a video name: "<video folder><name>.avi", else "<CDPath>game\avi\<name>.avi"
// (the machine's "CDPath" value); empty when neither exists, or when the name holds a path
// (a separator, a drive or "..").
std::string find_video_file(VORSK_Game& game, const char* name);

// 1 while a video or scene plays; 0 when none could, and its end step has then run.
int play_video(VORSK_Game& game, int kind, const char* name = nullptr);
// Closes the video and moves on by its kind.
void end_video(VORSK_Game& game, int continue_flag);
// The video display mode: the Blank Screen, no cursor, the display mode for videos where the
// display can change it (8-bit ones only with the "8BITVIDEO" switch), game mode 1. 1.
int set_video_mode(VORSK_Game& game);
// Back to the display mode, palette and cursor from before the video; game mode 2.
void leave_video_mode(VORSK_Game& game);
// Every idle pass in game mode 1: the frame that is due, and once a second the watch of the
// video's mode (stopped: its end step; paused by someone else: resumed).
void video_idle(VORSK_Game& game);
// Deactivation pauses a playing video, activation resumes the one it paused.
void video_activation(VORSK_Game& game, bool active);
// The palette messages while a video plays: its palette is set again.
void video_palette_message(VORSK_Game& game);
// A game that is over leaves play for its end video, whose end shows the achievements (a
// game started from the scenario editor goes back to it instead).
void handle_game_over(VORSK_Game& game);
// Every idle while a campaign scene is on show: a finished scene goes, and the campaign
// moves on as after a video.
void scene_idle(VORSK_Game& game);
// Keys while a video plays (game mode 1): Enter, Space and Escape end it (0, handled).
int video_key(VORSK_Game& game, int key);
