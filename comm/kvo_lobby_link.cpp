// The program's lobby link (see the header).
#include "comm/kvo_lobby_link.h"

KVO_Lobby_Link* lobby_link = nullptr;
