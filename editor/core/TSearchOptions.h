#pragma once
// The options of the search, replace and search-in-files dialogs, in one object so that the
// three dialogs, the regular-expression search and the search in files share them and they
// survive from one run to the next (section "SearchReplace", per user).
#include <QString>
#include <QStringList>

#include "util/Paths.h"

class TSettingsStore;

class TSearchOptions {
public:
  QString SearchText, SearchTextHistory; // histories: one entry per line
  QString ReplaceText, ReplaceTextHistory;
  bool Replace = false; // search in files also replaces
  bool CaseSensitive = false;
  bool WholeWords = false;
  bool FromCursor = false; // the dialogs' check box
  bool SelectionOnly = false;
  bool RegEx = false;
  bool Backwards = false; // not stored
  // What the next search uses for FromCursor: set after a search started from a dialog, so
  // that repeating it continues at the caret. Not stored.
  bool fFromCursor = false;
  int GrepAction = 1;                  // 1 the current file, 2 the open files, 3 folders
  QString Directory, DirectoryHistory; // a full path
  QString Filemask = QLatin1String(PascalFileMasks), FilemaskHistory;
  bool IncludeSubdirs = true;

  static const QString Section; // "SearchReplace"

  // Reads every stored key; a history is stored joined by ";", so an entry holding ";" comes
  // back as two entries.
  void Load(const TSettingsStore &store);
  // Writes every stored key.
  void SaveWindow(TSettingsStore &store) const;
  // What confirming a dialog settles after its controls were read: a selection-only search
  // never starts at the caret.
  void Confirmed();

  // Histories as lists and back (one entry per line, empty lines dropped).
  static QStringList HistoryList(const QString &history);
  static QString HistoryText(const QStringList &entries);
};
