// Feeds arbitrary bytes to the INI reader and to the hive reader, as files.
#include "platform/Exception.h"
#include "platform/IniFile.h"
#include "platform/Registry.h"
#include "platform/StringList.h"
#include "fuzz/FuzzSeeds.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

// Creates the temporary folder on the first call and points VELMORA_REGISTRY_DIR at it in the same
// step. Call it before a Registry is constructed, so that the hive is looked for here; both entry
// points do so by building their INI path first.
QTemporaryDir &folder() {
  static QTemporaryDir dir;
  static const bool sandboxed = [] {
    qputenv("VELMORA_REGISTRY_DIR", QFile::encodeName(dir.path()));
    return true;
  }();
  (void)sandboxed;
  return dir;
}

void writeFile(const QString &path, const QByteArray &bytes) {
  // With the old file gone, a failed open leaves no file, not the previous input's bytes.
  QFile::remove(path);
  QFile f(path);
  if (f.open(QIODevice::WriteOnly))
    f.write(bytes);
}

// Reads each value of the key, then descends. Keys at depths 0 to 8 are opened, so nesting in a
// damaged hive cannot recurse without end.
void walk(Registry &reg, const QString &path, int depth) {
  if (depth > 8 || !reg.OpenKeyReadOnly(path))
    return;
  StringList values, keys;
  reg.GetValueNames(values);
  for (const QString &v : values) {
    // Caught per value, so that one refused value does not keep the rest of the key from being
    // read.
    try {
      switch (reg.GetDataType(v)) {
      case TRegDataType::rdInteger:
        reg.ReadInteger(v);
        break;
      case TRegDataType::rdBinary:
        reg.ReadBinaryData(v);
        break;
      default:
        reg.ReadString(v);
        break;
      }
    } catch (const ERegistryException &) {
    }
  }
  // The names are collected before the descent because the recursion opens other keys on the same
  // reg; the child paths start from the root, so the parent need not be reopened.
  reg.GetKeyNames(keys);
  for (const QString &k : keys)
    walk(reg, path + QLatin1Char('\\') + k, depth + 1);
}

} // namespace

// Seeds: an INI file and a hive as the program writes them (run.sh adds the shipped INI files).
extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzSeeds::WriteIfAsked([] {
    const QString ini = folder().filePath(QStringLiteral("seed.ini"));
    {
      IniFile f(ini);
      f.WriteString(QStringLiteral("Program"), QStringLiteral("Version"), QStringLiteral("1.02"));
      f.WriteString(QStringLiteral("Editor"), QStringLiteral("Font"), QStringLiteral("Consolas, 12"));
      f.WriteString(QStringLiteral("Colors"), QStringLiteral("Keyword"), QStringLiteral("536870911"));
      f.WriteString(QStringLiteral("Umlaute"), QStringLiteral("Größe"), QStringLiteral("äöü ß"));
      f.UpdateFile();
    }
    QFile in(ini);
    if (in.open(QIODevice::ReadOnly))
      FuzzSeeds::Write(QStringLiteral("written.ini"), in.readAll());
    {
      Registry reg(RootKey::HKEY_CURRENT_USER);
      if (reg.OpenKey(QStringLiteral("\\Software\\Velmora\\Program"), true)) {
        reg.WriteString(QStringLiteral("Language"), QStringLiteral("english.ini"));
        reg.WriteInteger(QStringLiteral("Update"), 3);
        // The length is given because the bytes hold a NUL, at which a plain C string would end.
        reg.WriteBinaryData(QStringLiteral("Window"), QByteArray("\x01\x02\x00\xff", 4));
        reg.CloseKey();
      }
      if (reg.OpenKey(QStringLiteral("\\Software\\Velmora\\Editor\\Deep"), true)) {
        reg.WriteString(QString(), QStringLiteral("default"));
        reg.CloseKey();
      }
    }
    QFile hive(Registry::HivePath(RootKey::HKEY_CURRENT_USER));
    if (hive.open(QIODevice::ReadOnly))
      FuzzSeeds::Write(QStringLiteral("written.hive"), hive.readAll());
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
  const QString ini = folder().filePath(QStringLiteral("f.ini"));
  writeFile(ini, bytes);
  try {
    IniFile f(ini);
    StringList sections, values;
    f.ReadSections(sections);
    for (const QString &s : sections) {
      f.ReadSectionValues(s, values);
      f.ReadInteger(s, QStringLiteral("a"), 0);
      f.ReadBool(s, QStringLiteral("b"), false);
    }
    // The written text is parsed once more, without a comparison: only a failure on the way shows.
    IniFile again(QString{});
    again.SetText(f.ToText());
  } catch (const Exception &) {
  }

  writeFile(folder().filePath(QStringLiteral("HKCU.hive")), bytes);
  Registry reg(RootKey::HKEY_CURRENT_USER, true);
  // Outside any try: walk catches only ERegistryException, and only while reading a value, so
  // whatever else is thrown ends the run.
  walk(reg, QStringLiteral("\\"), 0);
  return 0;
}
