// The position's board: mailbox, piece lists, king squares, castling rights (see Position).
#pragma once

#include "position/position.h"
#include "position/types.h"
