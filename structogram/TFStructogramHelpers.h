/*
 * Stateless helpers that cut a path's extension, place a diagram's picture on the canvas and
 * recognise case labels.
 */
#pragma once
// Small helpers the structogram window's source files share.

#include "structogram/TFStructogram.h"
#include "structogram/core/TStrElement.h"

#include <QRect>
#include <QString>

namespace StructogramWindow {

inline QString WithoutExtension(const QString &path) {
  const qsizetype slash = path.lastIndexOf(u'/');
  const qsizetype dot = path.lastIndexOf(u'.');
  // A dot in a folder name does not count: "a.b/c" has dot 1, slash 3 and stays whole.
  return dot > slash ? path.left(dot) : path;
}

// StrList must not be null here, as it is once a diagram is freed.
inline QRect PictureRect(const TListImage *i) { return QRect(i->StrList->ImagePos, i->StrList->PictureSize()); }

inline bool IsCaseLabel(const TStrElement *e) { return e && e->Kind == kOneCase; }

} // namespace StructogramWindow
