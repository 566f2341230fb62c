/*
 * Maps swipes to letters and back through two switches that mirror each other.
 */
#include "puzzle/swipe.h"

namespace qt::puzzle {

char LetterOf(Swipe swipe) {
  switch (swipe) {
    case Swipe::F:
      return 'F';
    case Swipe::B:
      return 'B';
    case Swipe::L:
      return 'L';
    case Swipe::R:
      // Leaves for the last return, so every path yields a letter.
      break;
  }
  return 'R';
}

bool SwipeOfLetter(char letter, Swipe& out) {
  switch (letter) {
    case 'F':
      out = Swipe::F;
      return true;
    case 'B':
      out = Swipe::B;
      return true;
    case 'L':
      out = Swipe::L;
      return true;
    case 'R':
      out = Swipe::R;
      return true;
    default:
      // Lowercase letters land here too, and `out` stays unwritten.
      return false;
  }
}

}  // namespace qt::puzzle
