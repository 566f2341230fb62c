#include "game/presentation/item_manager.h"

// Everything is in the header; this file keeps the one-pair-per-component layout.
