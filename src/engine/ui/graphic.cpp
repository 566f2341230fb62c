#include "engine/ui/graphic.h"

#include "engine/ui/rect_transform.h"

namespace qt {

RectTransform* Graphic::GetRectTransform() const { return Object().GetComponent<RectTransform>(); }

}  // namespace qt
