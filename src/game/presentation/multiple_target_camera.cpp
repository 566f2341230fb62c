#include "game/presentation/multiple_target_camera.h"

// Everything is in the header; this file keeps the one-pair-per-component layout.
