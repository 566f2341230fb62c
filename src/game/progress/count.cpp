#include "game/progress/count.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/ui/image.h"

namespace qt {
namespace {

void ShowDigit(Image* image, const std::vector<SpritePtr>& digits, int digit, bool visible) {
  if (!image) return;
  if (digit < static_cast<int>(digits.size())) image->sprite = digits[static_cast<size_t>(digit)];
  image->Object().SetActive(visible);
}

}  // namespace

void count::OnFrame() {
  // Saturates at 999; a negative value (never made by the game) shows as 0.
  nam = std::clamp(nam, 0, 999);
  ShowDigit(Number1.Get(), Number, nam % 10, true);
  ShowDigit(Number10.Get(), Number, (nam / 10) % 10, nam > 9);
  ShowDigit(Number100.Get(), Number, (nam / 100) % 10, nam > 99);
}

}  // namespace qt
