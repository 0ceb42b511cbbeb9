#pragma once
// The Pascal control-structure templates by tag (1 if, 2 while, 3 for, 4 repeat, 5 case,
// 9 if-else), which the structogram's Pascal generation follows, and the override file that
// replaces them section by section. A "|" marks the condition's place; a blank line or a line
// of only "|" is the place of the nested statements.
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

using TControlStructureTemplates = QMap<int, QStringList>;

// The tags in their order, each with the marker line of its section in the override file.
struct TControlStructureMarker {
  int Tag;
  const char *Marker;
};
const QList<TControlStructureMarker> &ControlStructureMarkers();

// The built-in lines of a tag for an indentation width; empty for an unknown tag.
QStringList BuiltInControlStructureTemplate(int tag, int indent);

// The built-in templates of every tag, then each section of the override file's lines put in
// place of its tag's lines. A section begins at the first line equal to its marker (case
// ignored, whole line) and runs up to the next line beginning with "#".
TControlStructureTemplates MakeControlStructureTemplates(int indent, const QStringList &overrideLines = {});
