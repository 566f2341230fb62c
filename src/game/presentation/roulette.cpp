#include "game/presentation/roulette.h"

// Everything is in the header; this file keeps the one-pair-per-component layout.
