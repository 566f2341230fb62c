// `quarterturn sounds DIR`: writes every music track and sound effect as a WAV file into DIR,
// for listening to them and checking their levels outside the game, and prints how long each
// took to make.
#pragma once

namespace qt {

int SoundsCommand(int argc, char** argv);

}  // namespace qt
