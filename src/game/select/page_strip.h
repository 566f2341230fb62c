// The paging that the stage select's strip and the stage tutorial share: the content of a scroll
// view is a row of equal pages (its children, laid out by a grid layout). Page indices are 0 for
// the first page and negative after it; the content shows page i when its anchored x is
// i * pageWidth.
#pragma once

namespace qt {

class UiRect;

namespace page_strip {

// The content's grid cell width plus its horizontal spacing; 0 without a grid layout.
float PageWidth(const UiRect* content);
// One page per child of the content.
int PageCount(const UiRect* content);
// An anchored x held within the pages.
float ClampX(float x, float pageWidth, int pages);
// The page a drag ending with the content at `x` is carried onto: the nearest one, or the next
// one in the drag's direction when a quick flick (the last movement `deltaX`, in screen pixels)
// ends a drag that did not reach another page by itself; never past the first or last page.
int PageAfterDrag(float x, float deltaX, float pageWidth, int prevPageIndex, int pages);
// The anchored x of a page named by a zero or negative page index or a positive 1-based number.
float PageX(int pageId, float pageWidth);

}  // namespace page_strip
}  // namespace qt
