// What windows keep of their state goes through WindowState into the installed settings' store:
// the same keys and bytes as the store's own per-user writes, in both modes; without a store
// the defaults stand and nothing is kept.
#include "ConfigSandbox.h"
#include "config/store/Settings.h"
#include "config/store/TMemorySettings.h"
#include "config/store/TSettingsModel.h"
#include "config/store/WindowState.h"
#include "platform/StringList.h"

#include <QDirIterator>
#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

// A value a window keeps, with the store's own write of it and WindowState's.
struct TKept {
  const char *section, *key;
  std::function<void(TSettingsStore &)> store;
  std::function<void()> windowState;
  std::function<bool()> readBack; // through WindowState, as the window reads it
};

StringList Favorites() {
  StringList l;
  l.Add(QStringLiteral("/home/user/Pascal"));
  l.Add(QStringLiteral("/tmp/ein Ordner"));
  return l;
}

TKept String(const char *section, const char *key, const QString &value) {
  const QString s = QString::fromLatin1(section), k = QString::fromLatin1(key);
  return {section, key, [=](TSettingsStore &st) { st.WriteStringU(s, k, value); },
          [=] { WindowState::WriteString(s, k, value); },
          [=] { return WindowState::ReadString(s, k, QStringLiteral("-")) == value; }};
}
TKept Integer(const char *section, const char *key, int value) {
  const QString s = QString::fromLatin1(section), k = QString::fromLatin1(key);
  return {section, key, [=](TSettingsStore &st) { st.WriteIntegerU(s, k, value); },
          [=] { WindowState::WriteInteger(s, k, value); }, [=] { return WindowState::ReadInteger(s, k, -7) == value; }};
}
TKept Bool(const char *section, const char *key, bool value) {
  const QString s = QString::fromLatin1(section), k = QString::fromLatin1(key);
  return {section, key, [=](TSettingsStore &st) { st.WriteBoolU(s, k, value); },
          [=] { WindowState::WriteBool(s, k, value); }, [=] { return WindowState::ReadBool(s, k, !value) == value; }};
}
TKept List(const char *section, const char *key) {
  const QString s = QString::fromLatin1(section), k = QString::fromLatin1(key);
  return {section, key, [=](TSettingsStore &st) { st.SaveStrings(s, k, Favorites()); },
          [=] { WindowState::SaveStrings(s, k, Favorites()); },
          [=] {
            StringList l;
            WindowState::ReadStrings(s, k, l);
            return l.Text() == Favorites().Text();
          }};
}

// Every value the document kinds keep of their windows.
std::vector<TKept> KeptValues() {
  return {
      String("TextDiff", "State", QStringLiteral("0,10,20,600,400,1")),
      Bool("TextDiff", "IgnoreCase", true),
      Bool("TextDiff", "IgnoreBlanks", false),
      Integer("ClassEditor", "RGAttributeAccess", 2),
      Bool("ClassEditor", "CBGetMethod", true),
      Bool("ClassEditor", "CBSetMethod", false),
      Integer("ClassEditor", "RGMethodKind", 0),
      Integer("ClassEditor", "RGMethodAccess", 1),
      String("ClassInsert", "CBArchivItems", QString()),
      String("ClassInsert", "CBArchivText", QString()),
      Integer("Explorer", "PLeft.Width", 230),
      Integer("Explorer", "PTreeView.Width", 180),
      Bool("Explorer", "PTreeView.Visible", false),
      List("Explorer", "Favorites"),
      String("Printer", "Printer", QStringLiteral("Drucker im Flur")),
  };
}

// Every file below a folder with its bytes, by its path below the folder; the folder's own
// path, which the machine INI names, stands as "<folder>".
std::map<QString, QByteArray> FilesBelow(const QString &folder) {
  std::map<QString, QByteArray> files;
  QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    QFile f(path);
    if (f.open(QIODevice::ReadOnly))
      files[QDir(folder).relativeFilePath(path)] = f.readAll().replace(folder.toUtf8(), "<folder>");
  }
  return files;
}

enum class TMode { Registry, Ini };

// The store's files after the writes, the first start's defaults and the values: by the
// store's own calls, or through WindowState with the model installed.
std::map<QString, QByteArray> StoredAfter(TMode mode, bool throughWindowState) {
  ConfigSandbox box;
  {
    TSettingsModel m;
    QStringList arguments;
    if (mode == TMode::Ini)
      arguments << box.MachineIni();
    m.OpenMachineStore(arguments, box.prog);
    m.OpenUserStore();
    SetProgramSettings(&m);
    for (const TKept &v : KeptValues()) {
      if (throughWindowState)
        v.windowState();
      else
        v.store(m);
    }
    for (const TKept &v : KeptValues())
      EXPECT_TRUE(v.readBack()) << v.section << "/" << v.key;
    SetProgramSettings(nullptr);
    m.SaveInis();
  }
  return FilesBelow(box.tmp.path());
}

} // namespace

TEST(WindowState, EveryKeptValueReachesTheStoreAsTheStoresOwnWriteInBothModes) {
  for (TMode mode : {TMode::Registry, TMode::Ini}) {
    const auto own = StoredAfter(mode, false);
    const auto through = StoredAfter(mode, true);
    ASSERT_FALSE(own.empty());
    EXPECT_EQ(through, own) << (mode == TMode::Registry ? "registry" : "INI");
    bool named = false;
    for (const auto &[path, bytes] : through)
      named = named || bytes.contains("PTreeView.Visible");
    EXPECT_TRUE(named) << "the values are in the store's files";
  }
}

TEST(WindowState, WithoutAStoreTheDefaultsStandAndNothingIsKept) {
  TScopedMemorySettings memory;
  ASSERT_FALSE(SettingsAreStored());
  for (const TKept &v : KeptValues())
    v.windowState();
  EXPECT_EQ(WindowState::ReadString(QStringLiteral("TextDiff"), QStringLiteral("State"), QStringLiteral("d")),
            QStringLiteral("d"));
  EXPECT_EQ(WindowState::ReadInteger(QStringLiteral("Explorer"), QStringLiteral("PLeft.Width"), 200), 200);
  EXPECT_TRUE(WindowState::ReadBool(QStringLiteral("Explorer"), QStringLiteral("PTreeView.Visible"), true));
  StringList favorites;
  favorites.Add(QStringLiteral("kept"));
  WindowState::ReadStrings(QStringLiteral("Explorer"), QStringLiteral("Favorites"), favorites);
  EXPECT_EQ(favorites.Count(), 1);
}
