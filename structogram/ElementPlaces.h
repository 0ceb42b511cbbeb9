#pragma once
// The places on the element chains that the structogram window's mouse finds: the element under
// a point for clicks and the popup, the element a dragged piece would be dropped at, the compound
// element around an element, and whether a piece fits a place in puzzle mode. Points are in the
// coordinates of the diagram's picture.
class TStrElement;
class TStrList;

namespace ElementPlaces {
// The innermost element under the point, starting at a node of a chain; at a diagram's own
// node, a point in its title area answers the diagram itself. Nil when the point lies below the
// chain.
TStrElement *ElementAt(TStrElement *node, int x, int y);
// The element at which a dragged piece would be dropped; nil when the point is left of or above
// the picture or more than a line height below the chain's last element.
TStrElement *FindDropTarget(TStrElement *node, int x, int y);
// The element that owns the element's list, nil at the top level of a diagram.
TStrElement *EnclosingElement(TStrElement *e);
// Whether a diagram or the list head that heads a nested chain.
bool IsDiagram(const TStrElement *e);
// Whether the dragged diagram may go to the target in a puzzle mode; insert is -1 before,
// 0 in place of, 1 after the target.
bool FitsIn(const TStrList *dragged, const TStrElement *target, int puzzleMode, int insert);
} // namespace ElementPlaces
