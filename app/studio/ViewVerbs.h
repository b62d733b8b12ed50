// The view's verbs are the game window's: the windowed game host makes the
// same five for its game menu.
#pragma once

#include "app/window/ViewVerbs.h"
