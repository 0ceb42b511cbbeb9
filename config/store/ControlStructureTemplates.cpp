/*
 * Supplies the line templates for control structures by tag. The built-in lines for every marker
 * go into the map first, then sections found in the override lines replace them whole. The marker
 * list drives both passes, so a new tag needs an entry there as well as a case in the switch.
 */
#include "config/store/ControlStructureTemplates.h"

const QList<TControlStructureMarker> &ControlStructureMarkers() {
  static const QList<TControlStructureMarker> markers = {{1, "#if"}, {2, "#while"},  {3, "#for"},
                                                         {4, "#do"}, {5, "#switch"}, {9, "#ifelse"}};
  return markers;
}

QStringList BuiltInControlStructureTemplate(int tag, int indent) {
  // A negative width counts as 0; with indent 2, ind2 is 4 blanks.
  const QString ind(qMax(0, indent), QLatin1Char(' ')), ind2 = ind + ind;
  switch (tag) {
  case 1:
    return {"if | then begin", ind, "end;"};
  case 2:
    return {"while | do begin ", ind, "end;"};
  case 3:
    return {"for | := 1 to n do begin ", ind, "end;"};
  case 4:
    return {"repeat ", ind + "|", "until ;"};
  case 5:
    return {"case | of", ind + "  : ", ind2 + ";", ind + "  : ", ind2 + ";", ind + "else: ", ind2 + ";", "end;"};
  case 9:
    return {"if | then begin", ind, "end else begin", ind, "end;"};
  default:
    return {};
  }
}

TControlStructureTemplates MakeControlStructureTemplates(int indent, const QStringList &overrideLines) {
  TControlStructureTemplates result;
  for (const TControlStructureMarker &m : ControlStructureMarkers())
    result.insert(m.Tag, BuiltInControlStructureTemplate(m.Tag, indent));
  for (const TControlStructureMarker &m : ControlStructureMarkers()) {
    const QString marker = QString::fromLatin1(m.Marker);
    int i = 0;
    while (i < overrideLines.size() && overrideLines.at(i).compare(marker, Qt::CaseInsensitive) != 0)
      ++i;
    // Without its marker a tag keeps the built-in lines.
    if (i == overrideLines.size())
      continue;
    QStringList section;
    // Starts after the marker and stops at any "#" line, known or not: "#IF", "x", "#note" gives
    // tag 1 just "x".
    for (++i; i < overrideLines.size() && !overrideLines.at(i).startsWith(u'#'); ++i)
      section << overrideLines.at(i);
    result.insert(m.Tag, section);
  }
  return result;
}
