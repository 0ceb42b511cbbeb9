/*
 * Moves the search dialogs' options between memory and the settings store, and settles how two of
 * them combine when a dialog is confirmed. Histories live in memory as one entry per line and in
 * the store joined by semicolons, with a pair of local helpers converting at that border. Load and
 * SaveWindow must agree on key names, and Confirmed belongs after the dialog's values are read and
 * before the search uses fFromCursor.
 */
#include "editor/core/TSearchOptions.h"

#include "config/store/TSettingsStore.h"

const QString TSearchOptions::Section = QStringLiteral("SearchReplace");

namespace {
// Empty parts vanish, so "a;;b" becomes two lines, and an empty value gives an empty history.
QString fromStored(const QString &joined) { return joined.split(u';', Qt::SkipEmptyParts).join(u'\n'); }
// Going through HistoryList drops empty lines and carriage returns before they reach the store.
QString toStored(const QString &lines) { return TSearchOptions::HistoryList(lines).join(u';'); }
} // namespace

QStringList TSearchOptions::HistoryList(const QString &history) {
  QStringList out;
  for (QString s : history.split(u'\n', Qt::SkipEmptyParts)) {
    // Text with Windows line ends leaves a carriage return on each part. Removing it can empty the
    // entry, so emptiness is tested again below: "a\r\n\r\nb" gives a and b.
    if (s.endsWith(u'\r'))
      s.chop(1);
    if (!s.isEmpty())
      out << s;
  }
  return out;
}

// Entries are joined unchecked, so one that holds a newline comes back from HistoryList as
// several.
QString TSearchOptions::HistoryText(const QStringList &entries) { return entries.join(u'\n'); }

void TSearchOptions::Load(const TSettingsStore &s) {
  const QString &S = Section;
  SearchText = s.ReadStringU(S, QStringLiteral("SearchText"), QString());
  SearchTextHistory = fromStored(s.ReadStringU(S, QStringLiteral("SearchTextHistory"), QString()));
  ReplaceText = s.ReadStringU(S, QStringLiteral("ReplaceText"), QString());
  ReplaceTextHistory = fromStored(s.ReadStringU(S, QStringLiteral("ReplaceTextHistory"), QString()));
  Replace = s.ReadBoolU(S, QStringLiteral("Replace"), false);
  CaseSensitive = s.ReadBoolU(S, QStringLiteral("CaseSensitive"), false);
  WholeWords = s.ReadBoolU(S, QStringLiteral("WholeWords"), false);
  FromCursor = s.ReadBoolU(S, QStringLiteral("FromCursor"), false);
  SelectionOnly = s.ReadBoolU(S, QStringLiteral("SelectionOnly"), false);
  RegEx = s.ReadBoolU(S, QStringLiteral("RegEx"), false);
  GrepAction = s.ReadIntegerU(S, QStringLiteral("Where"), 1);
  // A stored number outside 1 to 3, such as 0 or 7, falls back to the current file.
  if (GrepAction < 1 || GrepAction > 3)
    GrepAction = 1;
  Directory = s.ReadStringU(S, QStringLiteral("Directory"), QString());
  DirectoryHistory = fromStored(s.ReadStringU(S, QStringLiteral("DirectoryHistory"), QString()));
  // Only a value exactly equal to the earlier default is replaced below; a mask list that differs
  // in any way is kept.
  Filemask = s.ReadStringU(S, QStringLiteral("Filemask"), QLatin1String(PascalFileMasks));
  // The earlier default left out the include files, which a folder of Pascal sources is full of.
  if (Filemask == QLatin1String("*.pas;*.pp;*.lpr;*.dpr"))
    Filemask = QLatin1String(PascalFileMasks);
  FilemaskHistory = fromStored(s.ReadStringU(S, QStringLiteral("FilemaskHistory"), QString()));
  IncludeSubdirs = s.ReadBoolU(S, QStringLiteral("IncludeSubdirs"), true);
  // These two are not stored, so loading resets them rather than leaving values from an earlier
  // search.
  Backwards = false;
  fFromCursor = false;
}

// Backwards and fFromCursor are left out, as they hold for the running session only.
void TSearchOptions::SaveWindow(TSettingsStore &s) const {
  const QString &S = Section;
  s.WriteStringU(S, QStringLiteral("SearchText"), SearchText);
  s.WriteStringU(S, QStringLiteral("SearchTextHistory"), toStored(SearchTextHistory));
  s.WriteStringU(S, QStringLiteral("ReplaceText"), ReplaceText);
  s.WriteStringU(S, QStringLiteral("ReplaceTextHistory"), toStored(ReplaceTextHistory));
  s.WriteBoolU(S, QStringLiteral("Replace"), Replace);
  s.WriteBoolU(S, QStringLiteral("CaseSensitive"), CaseSensitive);
  s.WriteBoolU(S, QStringLiteral("WholeWords"), WholeWords);
  s.WriteBoolU(S, QStringLiteral("FromCursor"), FromCursor);
  s.WriteBoolU(S, QStringLiteral("SelectionOnly"), SelectionOnly);
  s.WriteBoolU(S, QStringLiteral("RegEx"), RegEx);
  s.WriteIntegerU(S, QStringLiteral("Where"), GrepAction);
  s.WriteStringU(S, QStringLiteral("Directory"), Directory);
  s.WriteStringU(S, QStringLiteral("DirectoryHistory"), toStored(DirectoryHistory));
  s.WriteStringU(S, QStringLiteral("Filemask"), Filemask);
  s.WriteStringU(S, QStringLiteral("FilemaskHistory"), toStored(FilemaskHistory));
  s.WriteBoolU(S, QStringLiteral("IncludeSubdirs"), IncludeSubdirs);
}

void TSearchOptions::Confirmed() {
  // FromCursor is cleared before it is copied, so with both options set the next search sees false
  // as well, and a later SaveWindow stores the cleared value.
  if (SelectionOnly && FromCursor)
    FromCursor = false;
  fFromCursor = FromCursor;
}
