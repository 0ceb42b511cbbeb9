#pragma once
// setup's small routines for paths and arguments. Some share a name with the main program's path
// routines but behave as the installer needs (no doubling of inner quotes, a blunt unquote), so
// they live in a namespace of their own.
#include <QString>

namespace vsetup {

// The text in double quotes when it holds a blank and does not begin with a quote.
QString QuoteIfSpaces(const QString &text);
// Without the first and the last character when it begins with a double quote.
QString Unquote(const QString &text);
// An argument that came as one item of the argument list: one pair of surrounding double quotes
// goes (a caller that still quotes), a quote that belongs to a name stays.
QString UnquoteArgument(const QString &text);
// Every "&quot;" turned into a double quote.
QString DecodeQuot(const QString &text);
// The old version as the update's backup names take it: a plain version text, else empty (no
// backup), so the caller's text never leads out of the languages folder.
QString SafeVersionText(const QString &version);

// Both separators count: arguments may come from Windows-era scripts.
qsizetype LastDelimiter(const QString &path);
QString ExtractFilePath(const QString &path); // up to and including the last separator
QString ExtractFileName(const QString &path);
QString IncludeTrailingDelimiter(const QString &path);
QString WithoutTrailingDelimiter(const QString &path);

// The language file for a language (its ISO code) in the languages folder: none (the folder
// itself) for German, "espanol.ini" (or "spanish.ini" when that is what is there) for Spanish,
// "dutch.ini" for Dutch, "pt-br.ini" for Portuguese, else "english.ini".
QString DefaultLanguageFileIn(const QString &languagesFolder, const QString &language);

} // namespace vsetup
