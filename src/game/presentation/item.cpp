/*
 * Fills a list entry's labels from three strings.
 */
#include "game/presentation/item.h"

#include "engine/ui/text.h"

namespace qt {

void Item::SetInformation(const std::string& headerText, const std::string& titleText,
                          const std::string& durationText) {
  // A label that is not set is skipped; the others are still written.
  if (Text* t = header.Get()) t->text = headerText;
  if (Text* t = title.Get()) t->text = titleText;
  if (Text* t = duration.Get()) t->text = durationText;
}

}  // namespace qt
