/*
 * Turns the text of extension and flag pairs into registry writes that tie file types to the
 * program. ParsePairs checks each pair before handing it out; SetExtensionClass then points an
 * extension at the class name that WriteFileClass describes with icon, open command and DDE keys.
 * The writes go through SetDefault, which raises when a key can't be opened, so a failure midway
 * leaves the earlier keys written.
 */
#include "setup/core/ClassKeys.h"

#include "setup/core/SetupPaths.h"
#include "setup/core/TSetupTexts.h"

#include <QFileInfo>

namespace vsetup {

namespace {

const QString kClassKey = QStringLiteral("\\SOFTWARE\\Classes\\Velmora");
const QString kProgramName = QStringLiteral("Velmora");

// The class library's Boolean reading of a flag: "-1", any non-zero number or "True".
bool ReadFlag(const QString &text, bool &value) {
  bool ok = false;
  // A number too large for long long fails here and, being neither word, is rejected; value then
  // keeps what the caller had in it.
  const long long n = text.toLongLong(&ok);
  if (ok) {
    value = n != 0;
    return true;
  }
  if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
    value = true;
  else if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
    value = false;
  else
    return false;
  return true;
}

// An extension as the main program sends it: a point, then letters, digits or "_+-".
bool IsValidExtension(const QString &ext) {
  // The point plus 1 to 16 characters. Since a backslash or a second point fails below, the
  // extension stays a single key name when it is appended to the Classes path.
  if (ext.size() < 2 || ext.size() > 17 || ext[0] != QLatin1Char('.'))
    return false;
  for (qsizetype i = 1; i < ext.size(); ++i) {
    const QChar c = ext[i];
    if (!(c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('+') || c == QLatin1Char('-')))
      return false;
  }
  return true;
}

void SetDefault(RootKey root, const QString &key, const QString &value, const TSetupTexts &texts) {
  Registry reg(root);
  if (!reg.OpenKey(key, true))
    throw ERegistryException(FormatS(texts.LNGRegistryKeyNotCreated, key));
  // The empty name addresses the key's default value.
  reg.WriteString(QString(), value);
  reg.CloseKey();
}

} // namespace

QList<TAssociationPair> ParsePairs(const QString &pairs, QStringList *skipped) {
  QList<TAssociationPair> out;
  QString text = UnquoteArgument(pairs);
  // ".abc -1 .xyz 0" gives .abc with true, leaving ".xyz 0"; the second pass finds no blank after
  // "0", takes it as the flag and empties the text. A last word with no blank after it ends the
  // loop unreported.
  while (text.contains(QLatin1Char(' '))) {
    qsizetype blank = text.indexOf(QLatin1Char(' '));
    TAssociationPair p;
    p.extension = text.left(blank);
    text.remove(0, blank + 1);
    blank = text.indexOf(QLatin1Char(' '));
    p.flagText = blank < 0 ? text : text.left(blank);
    text = blank < 0 ? QString() : text.mid(blank + 1);
    if (!ReadFlag(p.flagText, p.associate) || !IsValidExtension(p.extension)) {
      // A damaged pair is skipped, the others still count.
      if (skipped)
        *skipped << p.extension + QLatin1Char(' ') + p.flagText;
      continue;
    }
    out << p;
  }
  return out;
}

void WriteFileClass(RootKey root, const QString &programFile, const TSetupTexts &texts) {
  const QString quoted = QuoteIfSpaces(programFile);
  // Drops the folder and the last suffix: "a.b.exe" becomes "a.b".
  const QString appName = QFileInfo(ExtractFileName(programFile)).completeBaseName();
  SetDefault(root, kClassKey, kProgramName, texts);
  SetDefault(root, kClassKey + QStringLiteral("\\DefaultIcon"), quoted + QStringLiteral(",0"), texts);
  SetDefault(root, kClassKey + QStringLiteral("\\Shell\\Open\\command"), quoted, texts);
  SetDefault(root, kClassKey + QStringLiteral("\\Shell\\Open\\ddeexec"), QStringLiteral("[FileOpen(\"%1\")]"), texts);
  SetDefault(root, kClassKey + QStringLiteral("\\Shell\\Open\\ddeexec\\Application"), appName, texts);
  SetDefault(root, kClassKey + QStringLiteral("\\Shell\\Open\\ddeexec\\topic"), QStringLiteral("System"), texts);
}

void SetExtensionClass(RootKey root, const QString &extension, bool associate, const TSetupTexts &texts) {
  const QString key = QStringLiteral("SOFTWARE\\Classes\\") + extension;
  if (associate) {
    SetDefault(root, key, kProgramName, texts);
    return;
  }
  Registry reg(root);
  // Opened without creating, so clearing an unknown extension adds no key.
  if (!reg.OpenKey(key, false))
    return;
  // An extension that meanwhile belongs to another program keeps its class.
  if (reg.ValueExists(QString()) && reg.ReadString(QString()) == kProgramName)
    reg.WriteString(QString(), QString());
  reg.CloseKey();
}

void WriteOpenCommand(const QString &command, const TSetupTexts &texts) {
  // The command is stored as given; the caller does the quoting.
  SetDefault(RootKey::HKEY_LOCAL_MACHINE, kClassKey + QStringLiteral("\\Shell\\Open\\command"), command, texts);
}

QString CommandProgram(const QString &command) {
  const QString c = command.trimmed();
  if (c.startsWith(QLatin1Char('"'))) {
    const qsizetype end = c.indexOf(QLatin1Char('"'), 1);
    // For "a b" c in quotes as shown, end is 4 and the result a b; an unclosed quote gives an
    // empty string.
    return end < 0 ? QString() : c.mid(1, end - 1);
  }
  return c.section(QLatin1Char(' '), 0, 0);
}

} // namespace vsetup
