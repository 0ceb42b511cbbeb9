#include "setup/TFUpdater.h"

#include "config/store/Version.h"
#include "platform/Dialogs.h"
#include "platform/FileAccess.h"
#include "platform/IniFile.h"
#include "platform/MessageTexts.h"
#include "platform/Registry.h"
#include "platform/SafeFiles.h"
#include "platform/StringList.h"
#include "setup/DesktopAssociations.h"
#include "setup/SetupUtils.h"
#include "setup/TSetupTexts.h"
#include "shell/update/VersionFile.h"
#include "util/Text.h"
#include "zip/TArZip.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>
#include <QHBoxLayout>

#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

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

TFUpdater::~TFUpdater() { DropVerifiedUpdate(); }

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
    const QString named = Unquote(m_arguments[at + 1]);
    // With root's rights for a user, a file the user named is no settings store: only the
    // machine INI beside this setup, in the program's own folder, is.
    if (ForAnotherUser() && QDir::cleanPath(QFileInfo(named).absolutePath()) != QDir::cleanPath(SetupFolder())) {
      Log(FormatS(m_texts.LNGIniNotProgramsOwn, named));
      return;
    }
    UseRegistry = false;
    MachineIniFile = named;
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
  // The program never sends these; with root's rights for a user they would let that user set
  // any machine-wide value (the update's key among them).
  const bool refused = ForAnotherUser();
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
    if (refused) {
      Log(m_texts.LNGNoSettingsAsAdministrator);
      continue;
    }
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
  // installed file as it was; a link at the target is replaced, never written through.
  QString reason;
  const bool ok = CopyFile(from, to, &reason);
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
  const QString problem = InstallationProblem(dest, m_texts);
  if (!problem.isEmpty()) Log(problem);
  return problem.isEmpty();
}

namespace {
// A folder for the update's files that no one but root may enter or change.
QString RootOnlyFolder(QString *why) {
  for (const char *parent : {"/tmp", "/var/tmp", "/root"}) {
    struct stat st {};
    if (SafeFiles::KindOf(QLatin1String(parent), &st) != SafeFiles::Kind::Folder || st.st_uid != 0 ||
        ((st.st_mode & (S_IWGRP | S_IWOTH)) && !(st.st_mode & S_ISVTX)))
      continue;
    // Readable, so that the copy into a user's installation, done with the user's rights, can
    // take the files; writable by root alone.
    const QString folder =
        SafeFiles::MakeUniqueFolder(QLatin1String(parent), QStringLiteral("velmora-update-"), why, 0755);
    if (!folder.isEmpty()) return folder;
  }
  return QString();
}

QString MachineIniBeside(const QString &folder) {
  for (const QString &name : SafeFiles::Entries(folder, {SafeFiles::Kind::File}))
    if (name.compare(QLatin1String("VelMachine.ini"), Qt::CaseInsensitive) == 0) return IncludeTrailingDelimiter(folder) + name;
  return QString();
}
} // namespace

QString TFUpdater::UpdatePublicKey() {
  // The machine's settings only: the machine INI in the program's own folder, else the
  // machine-wide registry; the program's own key when neither names one.
  QString key;
  try {
    const QString ini = MachineIniBeside(SetupFolder());
    if (!ini.isEmpty()) {
      key = IniFile(ini).ReadString(QStringLiteral("Program"), QStringLiteral("UpdatePublicKey"), QString());
    } else {
      Registry reg(RootKey::HKEY_LOCAL_MACHINE, true);
      if (reg.OpenKeyReadOnly(QStringLiteral("\\Software\\Velmora\\Program")) &&
          reg.ValueExists(QStringLiteral("UpdatePublicKey")))
        key = reg.ReadString(QStringLiteral("UpdatePublicKey"));
    }
  } catch (const std::exception &e) {
    Log(QString::fromUtf8(e.what()));
  }
  return key.isEmpty() ? BuiltInUpdatePublicKey() : key;
}

bool TFUpdater::TakeVerifiedUpdate(QString &source) {
  // What the caller checked counts for nothing here: the archive and its version file are
  // copied where only root can write, checked there against the machine's key and the installed
  // version, and unpacked there; the update is copied from that folder.
  const auto refuse = [this](const QString &why) {
    Log(FormatS(m_texts.LNGUpdateNotVerified, why));
    Error = true;
    return false;
  };
  QString why;
  m_verifiedFolder = RootOnlyFolder(&why);
  if (m_verifiedFolder.isEmpty()) return refuse(why);
  const QString archive = m_verifiedFolder + QStringLiteral("velmora.zip");
  const QString versionFile = m_verifiedFolder + QStringLiteral("version.txt");
  // No larger than the program downloads.
  struct stat offered {};
  if (SafeFiles::KindOf(source + QStringLiteral("velmora.zip"), &offered) == SafeFiles::Kind::File &&
      offered.st_size > 512LL * 1024 * 1024)
    return refuse(MessageTexts::Format("LNGFileTooLargeBytes",
                                       {source + QStringLiteral("velmora.zip"), QString::number(qint64(offered.st_size))}));
  if (!PlatformFiles::CopyAtomic(source + QStringLiteral("velmora.zip"), archive, &why) ||
      !PlatformFiles::CopyAtomic(source + QStringLiteral("version.txt"), versionFile, &why))
    return refuse(why);
  VersionFile version;
  try {
    version = VersionFile::Parse(QString::fromUtf8(PlatformFiles::ReadBounded(versionFile, 1 << 20)));
  } catch (const std::exception &e) {
    return refuse(QString::fromUtf8(e.what()));
  }
  const QString problem = VerifyArchive(archive, version, UpdatePublicKey());
  if (!problem.isEmpty()) return refuse(problem);
  if (!IsNewerVersion(version, QString::fromLatin1(VelmoraVersion), VelmoraBuildDate()))
    return refuse(FormatS(m_texts.LNGUpdateNotNewer, version.token));
  try {
    TArZip zip;
    zip.Open(archive, true);
    zip.ExtractAll(m_verifiedFolder + QStringLiteral("files"));
    zip.Close();
  } catch (const std::exception &e) {
    return refuse(QString::fromUtf8(e.what()));
  }
  source = m_verifiedFolder + QStringLiteral("files/");
  return true;
}

void TFUpdater::DropVerifiedUpdate() {
  if (m_verifiedFolder.isEmpty()) return;
  SafeFiles::RemoveTree(m_verifiedFolder);
  m_verifiedFolder.clear();
}

void TFUpdater::UpdateCopy() {
  Restart = true;
  TargetRefused = false;
  if (Dest.isEmpty()) return;
  const QString dest = IncludeTrailingDelimiter(Dest);
  QString source = IncludeTrailingDelimiter(Source);
  if (!IsInstallation(dest)) {
    TargetRefused = true;
    Error = true;
    return;
  }
  if (vsetup::IsAdmin() && !TakeVerifiedUpdate(source)) return;
  const auto ensureDir = [this](const QString &dir) {
    if (IsFolder(dir)) return;
    Log(QStringLiteral("create directory: ") + dir);
    QString why;
    if (!MakeFolders(dir, &why)) Log(why);
  };
  ensureDir(dest);
  QThread::msleep(WaitMilliseconds);
  for (const char *sub : {"languages/", "templates/", "styles/", "img/"})
    ensureDir(dest + QLatin1String(sub));

  const QString languages = source + QStringLiteral("languages/");
  for (const QString &name : SafeFiles::Entries(languages, {SafeFiles::Kind::File, SafeFiles::Kind::Folder})) {
    if (!name.endsWith(QLatin1String(".ini"), Qt::CaseInsensitive)) continue;
    const QString installed = dest + QStringLiteral("languages/") + name;
    const QString backup = dest + QStringLiteral("languages/") + QFileInfo(name).completeBaseName() +
                           Version + QStringLiteral(".ini");
    const bool renamed = IsFile(installed) && !Exists(backup) && RenameFile(installed, backup);
    if (renamed) {
      Log(QStringLiteral("Rename Languagefile: ") + installed + QStringLiteral(" -> "));
      Log(QStringLiteral("   ") + backup);
    }
    // Without the new file the old one goes back: the program never lacks its language file.
    if (!CopyFromTo(languages + name, installed) && renamed && !Exists(installed) && RenameFile(backup, installed)) {
      Log(QStringLiteral("Restore Languagefile: ") + backup + QStringLiteral(" -> "));
      Log(QStringLiteral("   ") + installed);
    }
  }
  const QString styles = source + QStringLiteral("styles/");
  for (const QString &name : SafeFiles::Entries(styles, {SafeFiles::Kind::File, SafeFiles::Kind::Folder,
                                                         SafeFiles::Kind::Link, SafeFiles::Kind::Other}))
    CopyFromTo(styles + name, dest + QStringLiteral("styles/") + name);
  const QString images = source + QStringLiteral("img/");
  for (const QString &name : SafeFiles::Entries(images, {SafeFiles::Kind::File}))
    if (name != QLatin1String("Thumbs.db")) CopyFromTo(images + name, dest + QStringLiteral("img/") + name);
  CopyFromTo(source + kProgramName, dest + kProgramName);
  struct stat newSetup {}, oldSetup {};
  const bool haveNew = SafeFiles::KindOf(source + kSetupName, &newSetup) == SafeFiles::Kind::File;
  const bool haveOld = SafeFiles::KindOf(dest + kSetupName, &oldSetup) != SafeFiles::Kind::Missing;
  const auto later = [](const struct stat &a, const struct stat &b) {
    return a.st_mtim.tv_sec != b.st_mtim.tv_sec ? a.st_mtim.tv_sec > b.st_mtim.tv_sec : a.st_mtim.tv_nsec > b.st_mtim.tv_nsec;
  };
  if (!haveOld || (haveNew && later(newSetup, oldSetup))) CopyFromTo(source + kSetupName, dest + kSetupName);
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
        Version = SafeVersionText(fourth);
        updateCopy = true;
        UpdateCopy();
        logFile = !Dest.isEmpty() && !TargetRefused;
      }
    } catch (const std::exception &e) {
      Log(QString::fromUtf8(e.what()));
      ShowMessage(QString::fromUtf8(e.what()));
    }
    DropVerifiedUpdate();
    if (logFile) {
      // The update's log lies in the install folder, written with or without a trailing "/";
      // the registration jobs name the program file, whose folder takes it. With root's rights
      // for a user it goes only into an installation of the program, never into any folder the
      // user named.
      const QString folder = updateCopy ? IncludeTrailingDelimiter(Dest) : ExtractFilePath(Dest);
      const QString logName = folder + QStringLiteral("update.txt");
      if (!updateCopy && ForAnotherUser() && !InstallationProblem(folder, m_texts).isEmpty()) {
        Log(FormatS(m_texts.LNGNoLogOutsideInstallation, logName));
      } else {
        Log(logName);
        QString why;
        if (!SaveFile(logName, (Memo->toPlainText() + QLatin1Char('\n')).toUtf8(), &why)) Log(why);
      }
    }
  } else {
    return;
  }
  if (!UseRegistry && m_ini && m_ini->Modified()) {
    QString why;
    if (!WorkOn(MachineIniFile, &why, [this](QString &reason) {
          try {
            m_ini->UpdateFile();
            return true;
          } catch (const std::exception &e) {
            reason = QString::fromUtf8(e.what());
            return false;
          }
        }))
      Log(why);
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
