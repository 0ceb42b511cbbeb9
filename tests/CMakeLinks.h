#pragma once
// The targets of the tree's CMake lists and the links between them, as written: each target's
// folder is the folder of the CMakeLists.txt that makes it.
#include <QList>
#include <QString>
#include <QStringList>

struct TCMakeLink {
  QString file; // the CMakeLists.txt, relative to the root
  int line = 0;
  QString from, to; // target names
};

struct TCMakeTargets {
  QList<TCMakeLink> Links;
  QStringList Names;   // every target made
  QStringList Folders; // the folder of each, in the order of Names

  QString FolderOf(const QString &target) const;
};

// A CMakeLists.txt's text as command calls: the command's name, its arguments (quotes taken
// off, generator expressions $<...:name> reduced to the name they end in) and its line.
struct TCMakeCall {
  QString command;
  QStringList args;
  int line = 0;
};
QList<TCMakeCall> CMakeCalls(const QString &text);

// The targets and links of every CMakeLists.txt below the named folders of Root (relative
// paths; "" for the root itself, whose own file alone is read then).
TCMakeTargets ReadCMakeTargets(const QString &Root, const QStringList &Folders);
