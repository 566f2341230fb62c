/*
 * Looks the rectangle up on each call instead of keeping a pointer.
 */
#include "engine/ui/graphic.h"

#include "engine/ui/ui_rect.h"

namespace qt {

UiRect* Graphic::GetUiRect() const { return Object().FindOwn<UiRect>(); }

}  // namespace qt
