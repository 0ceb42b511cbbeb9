#include "setup/TFUpdater.h"

#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "platform/Registry.h"
#include "platform/StringList.h"
#include "setup/DesktopAssociations.h"
#include "setup/SetupUtils.h"
#include "setup/TSetupTexts.h"
#include "util/Text.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include "platform/FileAccess.h"
#include <QThread>
#include <QVBoxLayout>
#include <QHBoxLayout>

#include <functional>
#include <memory>

using namespace vsetup;

QString FormatS(const QString &pattern, const QString &a, const QString &b) {
  QString out = pattern;
  qsizetype at = out.indexOf(QLatin1String("%s"));
  if (at >= 0) {
    out.replace(at, 2, a);
    at = out.indexOf(QLatin1String("%s"), at + a.size());
    if (at >= 0) out.replace(at, 2, b);
  }
  return out;
}

namespace {
const QString kProgramKey = QStringLiteral("\\Software\\Velmora\\");
const QString kClassKey = QStringLiteral("\\SOFTWARE\\Classes\\Velmora");
const QString kProgramName = QStringLiteral("Velmora");
const QString kSetupName = QStringLiteral("setup");

bool IsWord(const QString &arg, const char *word) {
  return arg.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// The class library's Boolean reading of a flag: "-1", any non-zero number or "True".
bool ReadFlag(const QString &text, bool &value) {
  bool ok = false;
  const long long n = text.toLongLong(&ok);
  if (ok) {
    value = n != 0;
    return true;
  }
  if (IsWord(text, "True")) value = true;
  else if (IsWord(text, "False")) value = false;
  else return false;
  return true;
}

// Opens (or creates) the machine-wide key, lets the writer set its value and saves it.
template <class F> void WriteMachineValue(const QString &key, F write) {
  Registry reg(RootKey::HKEY_LOCAL_MACHINE);
  if (!reg.OpenKey(key, true))
    throw ERegistryException(QStringLiteral("Registrierungsschlüssel %1 kann nicht geöffnet werden").arg(key));
  write(reg);
  reg.CloseKey();
}

// The user's own keys are written with the user's rights (under pkexec in a child that took them).
void AsUserFor(RootKey root, const std::function<void()> &write) {
  if (root == RootKey::HKEY_CURRENT_USER)
    AsInvokingUser([&] {
      write();
      return true;
    });
  else
    write();
}
} // namespace

TFUpdater::TFUpdater(const QStringList &arguments, const TSetupTexts &texts, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_arguments(arguments), m_texts(texts) {
  setObjectName(QStringLiteral("FUpdater"));
  setWindowTitle(QStringLiteral("Velmora-Updater"));
  resize(560, 360);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  Memo = new QPlainTextEdit(this);
  Memo->setObjectName(QStringLiteral("Memo"));
  Memo->setReadOnly(true);
  Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  layout->addWidget(Memo);
  Panel1 = new QWidget(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFixedHeight(35);
  auto *buttons = new QHBoxLayout(Panel1);
  buttons->setContentsMargins(6, 4, 6, 4);
  BRetry = new QPushButton(QStringLiteral("Retry"), Panel1);
  BRetry->setObjectName(QStringLiteral("BRetry"));
  BOK = new QPushButton(QStringLiteral("OK"), Panel1);
  BOK->setObjectName(QStringLiteral("BOK"));
  buttons->addWidget(BRetry);
  buttons->addStretch();
  buttons->addWidget(BOK);
  layout->addWidget(Panel1);
  connect(BOK, &QPushButton::clicked, this, &TFUpdater::BOKClick);
  connect(BRetry, &QPushButton::clicked, this, &TFUpdater::BRetryClick);
}

TFUpdater::~TFUpdater() = default;

void TFUpdater::Log(const QString &line) { Memo->appendPlainText(line); }

QStringList TFUpdater::LogLines() const {
  return Memo->toPlainText().split(QLatin1Char('\n'));
}

void TFUpdater::ChooseStore() {
  UseRegistry = true;
  MachineIniFile.clear();
  m_ini.reset();
  // The first "-INI" counts, and only with a file name after it.
  const qsizetype at = m_arguments.indexOf(QStringLiteral("-INI"));
  if (at >= 0 && at + 1 < m_arguments.size()) {
    UseRegistry = false;
    MachineIniFile = Unquote(m_arguments[at + 1]);
    try {
      m_ini = std::make_unique<IniFile>(MachineIniFile);
    } catch (const std::exception &e) {
      Log(QString::fromUtf8(e.what()));
    }
  }
}

QString TFUpdater::ReadString(const QString &key, const QString &name, const QString &def) {
  if (!UseRegistry) return m_ini ? m_ini->ReadString(key, name, def) : def;
  try {
    Registry reg(RootKey::HKEY_LOCAL_MACHINE, true);
    if (reg.OpenKeyReadOnly(kProgramKey + key) && reg.ValueExists(name)) return reg.ReadString(name);
  } catch (const std::exception &) {
  }
  return def;
}

int TFUpdater::ReadInteger(const QString &key, const QString &name, int def) {
  if (!UseRegistry) return m_ini ? m_ini->ReadInteger(key, name, def) : def;
  try {
    Registry reg(RootKey::HKEY_LOCAL_MACHINE, true);
    if (reg.OpenKeyReadOnly(kProgramKey + key) && reg.ValueExists(name)) return reg.ReadInteger(name);
  } catch (const std::exception &) {
  }
  return def;
}

void TFUpdater::WriteString(const QString &key, const QString &name, const QString &value) {
  if (ReadString(key, name, QString()) == value) return;
  if (!UseRegistry) {
    if (m_ini) m_ini->WriteString(key, name, value);
    return;
  }
  WriteMachineValue(kProgramKey + key, [&](Registry &reg) { reg.WriteString(name, value); });
}

void TFUpdater::WriteInteger(const QString &key, const QString &name, int value) {
  if (ReadInteger(key, name, 0) == value) return;
  if (!UseRegistry) {
    if (m_ini) m_ini->WriteInteger(key, name, value);
    return;
  }
  WriteMachineValue(kProgramKey + key, [&](Registry &reg) { reg.WriteInteger(name, value); });
}

void TFUpdater::FixUpdate() {
  if (!UseRegistry) {
    if (m_ini && m_ini->ReadInteger(QStringLiteral("Program"), QStringLiteral("Update"), -1) != -1) {
      m_ini->DeleteKey(QStringLiteral("Program"), QStringLiteral("Update"));
      m_ini->DeleteKey(QStringLiteral("Program"), QStringLiteral("NextUpdate"));
    }
    return;
  }
  int update = -1, next = -1;
  try {
    Registry reg(RootKey::HKEY_LOCAL_MACHINE);
    if (reg.OpenKey(QStringLiteral("\\SOFTWARE\\Velmora\\Program"), false)) {
      const auto take = [&reg](const QString &name) {
        int v = -1;
        if (reg.ValueExists(name)) {
          try {
            v = reg.ReadInteger(name);
          } catch (const ERegistryException &) {
          }
          reg.DeleteValue(name);
        }
        return v;
      };
      update = take(QStringLiteral("Update"));
      next = take(QStringLiteral("NextUpdate"));
      reg.CloseKey();
    }
  } catch (const std::exception &e) {
    ShowMessage(QString::fromUtf8(e.what()));
  }
  if (update == -1 && next == -1) return;
  try {
    AsUserFor(RootKey::HKEY_CURRENT_USER, [&] {
      Registry reg(RootKey::HKEY_CURRENT_USER);
      if (reg.OpenKey(QStringLiteral("\\Software\\Velmora\\Program"), true)) {
        if (update != -1) reg.WriteInteger(QStringLiteral("Update"), update);
        if (next != -1) reg.WriteInteger(QStringLiteral("NextUpdate"), next);
        reg.CloseKey();
      }
    });
  } catch (const std::exception &e) {
    ShowMessage(QString::fromUtf8(e.what()));
  }
}

void TFUpdater::Registriere(const QString &programFile) {
  const QString quoted = QuoteIfSpaces(programFile);
  const QString appName = QFileInfo(ExtractFileName(programFile)).completeBaseName();
  const struct {
    QString key, value;
  } values[] = {
      {kClassKey, kProgramName},
      {kClassKey + QStringLiteral("\\DefaultIcon"), quoted + QStringLiteral(",0")},
      {kClassKey + QStringLiteral("\\Shell\\Open\\command"), quoted},
      {kClassKey + QStringLiteral("\\Shell\\Open\\ddeexec"), QStringLiteral("[FileOpen(\"%1\")]")},
      {kClassKey + QStringLiteral("\\Shell\\Open\\ddeexec\\Application"), appName},
      {kClassKey + QStringLiteral("\\Shell\\Open\\ddeexec\\topic"), QStringLiteral("System")},
  };
  for (RootKey root : {RootKey::HKEY_LOCAL_MACHINE, RootKey::HKEY_CURRENT_USER}) {
    AsUserFor(root, [&] {
      for (const auto &v : values) {
        Registry reg(root);
        if (!reg.OpenKey(v.key, true))
          throw ERegistryException(QStringLiteral("Registrierungsschlüssel %1 kann nicht erzeugt werden")
                                       .arg(v.key));
        reg.WriteString(QString(), v.value);
        reg.CloseKey();
      }
    });
  }
}

void TFUpdater::SetExtension(const QString &extension, bool associate) {
  const QString key = QStringLiteral("SOFTWARE\\Classes\\") + extension;
  for (RootKey root : {RootKey::HKEY_LOCAL_MACHINE, RootKey::HKEY_CURRENT_USER}) {
    try {
      AsUserFor(root, [&] {
        Registry reg(root);
        if (associate) {
          if (!reg.OpenKey(key, true))
            throw ERegistryException(QStringLiteral("Registrierungsschlüssel %1 kann nicht erzeugt werden")
                                         .arg(key));
          reg.WriteString(QString(), kProgramName);
          reg.CloseKey();
        } else if (reg.OpenKey(key, false)) {
          if (reg.ValueExists(QString()) && reg.ReadString(QString()) == kProgramName)
            reg.WriteString(QString(), QString());
          reg.CloseKey();
        }
      });
    } catch (const std::exception &e) {
      ShowMessage(QString::fromUtf8(e.what()));
      return; // the rest of this extension is skipped
    }
  }
}

// An extension as the main program sends it: a point, then letters, digits or "_+-".
static bool IsValidExtension(const QString &ext) {
  if (ext.size() < 2 || ext.size() > 17 || ext[0] != QLatin1Char('.')) return false;
  for (qsizetype i = 1; i < ext.size(); ++i) {
    const QChar c = ext[i];
    if (!(c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('+') || c == QLatin1Char('-')))
      return false;
  }
  return true;
}

void TFUpdater::ChangeRegistry(const QString &programFile, const QString &pairs) {
  Registriere(programFile);
  QString text = Unquote(pairs);
  QStringList associated, released;
  while (text.contains(QLatin1Char(' '))) {
    qsizetype blank = text.indexOf(QLatin1Char(' '));
    const QString ext = text.left(blank);
    text.remove(0, blank + 1);
    blank = text.indexOf(QLatin1Char(' '));
    const QString flagText = blank < 0 ? text : text.left(blank);
    text = blank < 0 ? QString() : text.mid(blank + 1);
    bool flag = false;
    if (!ReadFlag(flagText, flag) || !IsValidExtension(ext)) {
      // A damaged pair is skipped, the others still count.
      Log(QStringLiteral("'%1 %2' skipped: no valid extension and flag").arg(ext, flagText));
      continue;
    }
    SetExtension(ext, flag);
    (flag ? associated : released) << ext;
    Log(ext + QLatin1Char(' ') + flagText);
  }
  // The desktop's association files follow the class keys.
  bool applied = false;
  try {
    applied = AsInvokingUser([&] { return DesktopAssociations::Apply(programFile, associated, released); });
  } catch (const std::exception &e) {
    Log(QString::fromUtf8(e.what()));
  }
  if (!applied)
    Log(QStringLiteral("The desktop's association files could not all be written."));
}

void TFUpdater::ChangeKVRegistration(const QString &command) {
  Registry reg(RootKey::HKEY_LOCAL_MACHINE);
  const QString key = kClassKey + QStringLiteral("\\Shell\\Open\\command");
  if (!reg.OpenKey(key, true))
    throw ERegistryException(QStringLiteral("Registrierungsschlüssel %1 kann nicht erzeugt werden").arg(key));
  reg.WriteString(QString(), DecodeQuot(command));
  reg.CloseKey();
}

void TFUpdater::WriteSettingsValues(const QString &items) {
  std::unique_ptr<StringList> list(SplitToList(QLatin1Char('#'), Unquote(items)));
  for (int i = 0; i < list->Count(); ++i) {
    QString item = list->Strings(i);
    if (item.isEmpty()) continue;
    const auto cut = [&item]() {
      const qsizetype bar = item.indexOf(QLatin1Char('|'));
      if (bar < 0) return QString();
      const QString part = item.left(bar);
      item.remove(0, bar + 1);
      return part;
    };
    const QString key = cut();
    const QString name = cut();
    const QString value = cut();
    const QString type = item;
    Log(QStringLiteral("Key: ") + key + QStringLiteral(" name: ") + name + QStringLiteral(" Value: ") + value);
    try {
      if (type.startsWith(QLatin1Char('i'))) {
        bool ok = false;
        const int n = value.trimmed().toInt(&ok);
        if (!ok) {
          Log(QStringLiteral("'%1' is not a valid integer value; skipped.").arg(value));
          continue;
        }
        WriteInteger(key, name, n);
      } else if (type.startsWith(QLatin1Char('s'))) {
        WriteString(key, name, value);
      }
    } catch (const std::exception &e) {
      Log(QString::fromUtf8(e.what()));
    }
  }
}

bool TFUpdater::CopyFromTo(const QString &from, const QString &to) {
  // The new file is written beside the target and renamed over it, so a failed copy leaves the
  // installed file as it was.
  QString reason;
  const bool ok = PlatformFiles::CopyAtomic(from, to, &reason);
  if (ok) {
    Log(FormatS(m_texts.LNGCopyFromTo, from, to));
  } else {
    Log(reason);
    Log(QStringLiteral("Cannot copy ") + from);
    Log(QStringLiteral("  to: ") + to);
    Error = true;
  }
  return ok;
}

bool TFUpdater::IsInstallation(const QString &dest) {
  // setup runs with the rights to write anywhere: it copies only into a real folder that holds
  // this program, and never through a link, neither the folder nor a folder it copies into.
  QString folder = dest;
  while (folder.size() > 1 && (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))))
    folder.chop(1);
  for (const char *sub : {"", "/languages", "/templates", "/styles", "/img"}) {
    const QString path = folder + QLatin1String(sub);
    if (QFileInfo(path).isSymLink()) {
      Log(FormatS(m_texts.LNGUpdateTargetIsLink, path));
      return false;
    }
  }
  const QFileInfo program(folder + QLatin1Char('/') + kProgramName);
  if (!QFileInfo(folder).isDir() || program.isSymLink() || !program.isFile()) {
    Log(FormatS(m_texts.LNGNoInstallationIn, folder));
    return false;
  }
  return true;
}

void TFUpdater::UpdateCopy() {
  Restart = true;
  TargetRefused = false;
  if (Dest.isEmpty()) return;
  const QString dest = IncludeTrailingDelimiter(Dest);
  const QString source = IncludeTrailingDelimiter(Source);
  if (!IsInstallation(dest)) {
    TargetRefused = true;
    Error = true;
    return;
  }
  const auto ensureDir = [this](const QString &dir) {
    if (QFileInfo(dir).isDir()) return;
    Log(QStringLiteral("create directory: ") + dir);
    QDir().mkpath(dir);
  };
  ensureDir(dest);
  QThread::msleep(WaitMilliseconds);
  for (const char *sub : {"languages/", "templates/", "styles/", "img/"})
    ensureDir(dest + QLatin1String(sub));

  const QDir languages(source + QStringLiteral("languages"));
  for (const QString &name : languages.entryList({QStringLiteral("*.ini")},
                                                 QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
    const QString installed = dest + QStringLiteral("languages/") + name;
    const QString backup = dest + QStringLiteral("languages/") + QFileInfo(name).completeBaseName() +
                           Version + QStringLiteral(".ini");
    const bool renamed =
        QFileInfo::exists(installed) && !QFileInfo::exists(backup) && QFile::rename(installed, backup);
    if (renamed) {
      Log(QStringLiteral("Rename Languagefile: ") + installed + QStringLiteral(" -> "));
      Log(QStringLiteral("   ") + backup);
    }
    // Without the new file the old one goes back: the program never lacks its language file.
    if (!CopyFromTo(languages.filePath(name), installed) && renamed && !QFileInfo::exists(installed) &&
        QFile::rename(backup, installed)) {
      Log(QStringLiteral("Restore Languagefile: ") + backup + QStringLiteral(" -> "));
      Log(QStringLiteral("   ") + installed);
    }
  }
  const QDir styles(source + QStringLiteral("styles"));
  for (const QString &name : styles.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                              QDir::Name))
    CopyFromTo(styles.filePath(name), dest + QStringLiteral("styles/") + name);
  const QDir images(source + QStringLiteral("img"));
  for (const QString &name : images.entryList(QDir::Files, QDir::Name))
    if (name != QLatin1String("Thumbs.db")) CopyFromTo(images.filePath(name), dest + QStringLiteral("img/") + name);
  CopyFromTo(source + kProgramName, dest + kProgramName);
  const QFileInfo newSetup(source + kSetupName), oldSetup(dest + kSetupName);
  if (!oldSetup.exists() ||
      (newSetup.exists() && newSetup.lastModified() > oldSetup.lastModified()))
    CopyFromTo(source + kSetupName, dest + kSetupName);
}

void TFUpdater::MakeUpdate() {
  Restart = false;
  ChooseStore();
  const QString first = m_arguments.value(0);
  if (first == QLatin1String("-Registry")) {
    WriteSettingsValues(m_arguments.value(1));
  } else if (first == QLatin1String("-Update")) {
    Dest = Unquote(m_arguments.value(1));
    Source = Unquote(m_arguments.value(2));
    const QString fourth = Unquote(m_arguments.value(3));
    FixUpdate();
    Error = false;
    if (!fourth.isEmpty()) Log(QStringLiteral("Old Version: ") + fourth);
    Log(QStringLiteral("Source     : ") + Source);
    Log(QStringLiteral("Destination: ") + Dest);
    Log(QString());
    // The job is named by the whole third argument; a folder that merely contains the word is
    // an update folder.
    bool logFile = true;
    bool updateCopy = false;
    try {
      if (IsWord(Source, "kvregistry")) {
        ChangeKVRegistration(fourth);
      } else if (IsWord(Source, "registry")) {
        ChangeRegistry(Dest, fourth);
      } else {
        Version = fourth;
        updateCopy = true;
        UpdateCopy();
        logFile = !Dest.isEmpty() && !TargetRefused;
      }
    } catch (const std::exception &e) {
      Log(QString::fromUtf8(e.what()));
      ShowMessage(QString::fromUtf8(e.what()));
    }
    if (logFile) {
      // The update's log lies in the install folder, written with or without a trailing "/";
      // the registration jobs name the program file, whose folder takes it.
      const QString folder = updateCopy ? IncludeTrailingDelimiter(Dest) : ExtractFilePath(Dest);
      const QString logName = folder + QStringLiteral("update.txt");
      Log(logName);
      PlatformFiles::TFileWriter f(logName);
      if (!f.Open() || !f.Write((Memo->toPlainText() + QLatin1Char('\n')).toUtf8()) || !f.Commit())
        Log(f.Reason());
    }
  } else {
    return;
  }
  if (!UseRegistry && m_ini && m_ini->Modified()) {
    try {
      m_ini->UpdateFile();
    } catch (const std::exception &e) {
      Log(QString::fromUtf8(e.what()));
    }
  }
}

void TFUpdater::BOKClick() {
  if (!TargetRefused)
    ExecuteFile(IncludeTrailingDelimiter(Dest) + kProgramName, {}, Dest, SW_SHOWNORMAL);
  close();
  QCoreApplication::quit();
}

void TFUpdater::BRetryClick() { MakeUpdate(); }

TFwait::TFwait(QWidget *parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("Fwait"));
  setFixedSize(124, 39);
  auto *label = new QLabel(QStringLiteral("Please wait!"), this);
  label->setObjectName(QStringLiteral("Label1"));
  QFont f = label->font();
  f.setPointSize(f.pointSize() + 4);
  label->setFont(f);
  label->setAlignment(Qt::AlignCenter);
  label->setGeometry(rect());
}
