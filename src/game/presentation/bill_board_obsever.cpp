/*
 * Each call adds to the last, so 72 calls complete one turn.
 */
#include "game/presentation/bill_board_obsever.h"

namespace qt {

void BillBoardObsever::countmove() { GetTransform().Rotate({0, 5, 0}); }

}  // namespace qt
