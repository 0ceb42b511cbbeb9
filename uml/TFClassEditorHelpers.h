#pragma once
// What the class editor's source files share: the data roles of its tree and lists, and small
// routines on names and combo boxes.

#include <QComboBox>
#include <QString>

namespace ClassEditorHelpers {

constexpr int KindRole = Qt::UserRole;
constexpr int KeyRole = Qt::UserRole + 1;   // attribute name or operation text
constexpr int ClassRole = Qt::UserRole + 2; // class number
constexpr int TypeRole = Qt::UserRole;      // the remembered type of a parameter name

inline QString TextBefore(const QString &s, QChar c) {
  const qsizetype i = s.indexOf(c);
  return i < 0 ? s : s.left(i);
}

inline void AddOnce(QComboBox *c, const QString &text) {
  if (!text.isEmpty() && c->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive) < 0) {
    c->addItem(text);
    c->model()->sort(0);
  }
}

} // namespace ClassEditorHelpers
