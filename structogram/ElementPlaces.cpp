/*
 * Maps points to structogram elements and decides whether a dragged piece fits a target. The
 * elements of one level form a chain over next and prev behind a list head, and compound elements
 * hold further chains, so both searches walk one chain and then recurse into the branch at the
 * point. ElementAt() follows the drawn borders, while FindDropTarget() shifts them and falls back
 * to the compound element.
 */
#include "structogram/ElementPlaces.h"

#include "structogram/core/TStrElement.h"

#include <cstdlib>

namespace ElementPlaces {

namespace {
bool IsLoop(const TStrElement *e) { return e->Kind == kWhile || e->Kind == kFor || e->Kind == kWith; }
TStrListHead *Body(TStrElement *e) { return static_cast<TStrWhile *>(e)->do_elem; }
int LineHeightOf(const TStrElement *e) { return e->list ? e->list->LineHeight : 0; }
} // namespace

bool IsDiagram(const TStrElement *e) { return e && (e->Kind == kAlgorithm || e->Kind == kList); }

// Nested searches start at the head's next, so a list head is not a hit. Null comes back when y
// lies below the last element of the chain searched, a nested one included.
TStrElement *ElementAt(TStrElement *node, int x, int y) {
  while (node && y > node->rct.Bottom)
    node = node->next;
  if (!node)
    return nullptr;
  const TRect &r = node->rct;
  switch (node->Kind) {
  case kIf: {
    auto *i = static_cast<TStrIf *>(node);
    if (y <= r.Top + node->getHeadHeight())
      return node;
    return i->then_elem->rct.Right >= x ? ElementAt(i->then_elem->next, x, y) : ElementAt(i->else_elem->next, x, y);
  }
  case kRepeat: {
    TStrListHead *b = Body(node);
    if (b->rct.Left < x && y < b->rct.Bottom)
      return ElementAt(b->next, x, y);
    return node;
  }
  case kSwitch: {
    auto *s = static_cast<TStrSwitch *>(node);
    if (y <= r.Top + node->getHeadHeight())
      return node;
    for (TStrListHead *c : s->case_elems)
      if (c->rct.Right > x)
        return ElementAt(c->next, x, y);
    return node;
  }
  default:
    if (IsLoop(node)) {
      TStrListHead *b = Body(node);
      if (b->rct.Left < x && b->rct.Top < y)
        return ElementAt(b->next, x, y);
    }
    return node;
  }
}

TStrElement *FindDropTarget(TStrElement *node, int x, int y) {
  if (x < 0 || y < 0 || !node)
    return nullptr;
  while (node->next && y > node->rct.Bottom)
    node = node->next;
  // The walk stops at the last element, which leaves one line height of room below it: with Bottom
  // 200 and LineHeight 20, y 219 still hits and 220 gives null.
  if (y >= node->rct.Bottom + LineHeightOf(node))
    return nullptr;
  const TRect &r = node->rct;
  const int half = node->getHeadHeight() / 2;
  // A nested chain that gives nothing leaves the compound element as the target.
  const auto inner = [node](TStrElement *first, int x, int y) {
    TStrElement *e = FindDropTarget(first, x, y);
    return e ? e : node;
  };
  switch (node->Kind) {
  case kIf: {
    auto *i = static_cast<TStrIf *>(node);
    if (y > r.Top + half) {
      // Five pixels on each side of the divide stay with the if: with both edges at 150, x 144
      // goes to the then branch, 145 to 155 to the if, and 156 to the else branch.
      if (x < i->then_elem->rct.Right - 5)
        return inner(i->then_elem->next, x, y);
      if (x > i->else_elem->rct.Left + 5)
        return inner(i->else_elem->next, x, y);
    }
    return node;
  }
  case kRepeat: {
    TStrListHead *b = Body(node);
    if (b->rct.Left < x && y > r.Top)
      return inner(b->next, x, y);
    return node;
  }
  case kSwitch: {
    auto *s = static_cast<TStrSwitch *>(node);
    if (y > r.Top + half)
      for (TStrListHead *c : s->case_elems)
        if (c->rct.Right - 5 > x)
          return inner(c->next, x, y);
    return node;
  }
  default:
    if (IsLoop(node)) {
      TStrListHead *b = Body(node);
      if (b->rct.Left < x && y > r.Top + half)
        return inner(b->next, x, y);
      return node;
    }
    // The upper quarter of a simple element stands for its predecessor, which may be the list
    // head: from Top 100 to Bottom 140, y 109 gives prev and 110 the element.
    if (y < r.Top + (r.Bottom - r.Top) / 4 && node->prev)
      return node->prev;
    return node;
  }
}

// Walks back to the start of the chain, whose list head knows its owner; a chain without a head
// gives null.
TStrElement *EnclosingElement(TStrElement *e) {
  if (!e)
    return nullptr;
  while (e->prev)
    e = e->prev;
  return e->Kind == kListHead ? static_cast<TStrListHead *>(e)->Parent : nullptr;
}

// Mode 0 accepts any target, even null. Mode 1 wants equal width and height and insert 0, mode 2
// equal width only; widths of 120 and 121 count as equal, 120 and 122 do not.
bool FitsIn(const TStrList *dragged, const TStrElement *target, int puzzleMode, int insert) {
  if (puzzleMode == 0)
    return true;
  if (!target || target->Kind == kListHead)
    return false;
  // Sizes agree up to the pixel that the layout's halving of a widening gives one branch more
  // than the other.
  const TRect &d = dragged->rctList, &t = target->rct;
  const auto near = [](int a, int b) { return std::abs(a - b) <= 1; };
  if (puzzleMode == 1)
    return insert == 0 && near(d.Width(), t.Width()) && near(d.Height(), t.Height());
  if (puzzleMode == 2)
    return near(d.Width(), t.Width());
  return true;
}

} // namespace ElementPlaces
