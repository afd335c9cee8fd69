// Piece values of the game (see Position::piece_value and exchange_value).
#pragma once

#include "position/position.h"
