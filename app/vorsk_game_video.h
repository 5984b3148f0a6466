// Videos and campaign scenes around a game: where a scenario's video is looked for, and
// what follows its end. This program has no video decompressor, so every video ends at once
// and its end step runs: a start video leads into play, an end video to its screen.
#pragma once

#include <string>

class VORSK_Game;

enum Video_Kind { VIDEO_NONE = -1, VIDEO_START = 3, VIDEO_END = 4 };

// The file of a video name: "<video folder><name>.avi", else "<CDPath>game\avi\<name>.avi"
// (the machine's "CDPath" value); empty when neither exists.
std::string find_video_file(VORSK_Game& game, const char* name);

// 1 while a video or scene plays; 0 when none could, and its end step has then run.
int play_video(VORSK_Game& game, int kind, const char* name = nullptr);
// Closes the video and moves on by its kind.
void end_video(VORSK_Game& game, int continue_flag);
// A game that is over leaves play for its end video, whose end shows the achievements (a
// game started from the scenario editor goes back to it instead).
void handle_game_over(VORSK_Game& game);
// Keys while a video plays (game mode 1): Enter, Space and Escape end it (0, handled).
int video_key(VORSK_Game& game, int key);
