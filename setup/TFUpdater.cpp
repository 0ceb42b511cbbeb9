/*
 * Carries out setup's jobs from the program's command line: writing settings, changing file
 * associations or copying an update. MakeUpdate picks the store, the registry or an INI file, and
 * then the job by the first arguments. Work on the machine's side goes through RunHelper, while
 * the user's own keys are written here. The jobs leave their outcome in Error, Restart and
 * TargetRefused, and BOKClick uses the last two to decide what to start and what to remove.
 * BRetryClick runs MakeUpdate again, so the state a job depends on is set anew there.
 */
#include "setup/TFUpdater.h"

#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "platform/Registry.h"
#include "platform/SafeFiles.h"
#include "platform/StringList.h"
#include "setup/DesktopAssociations.h"
#include "setup/HelperClient.h"
#include "setup/SetupUtils.h"
#include "setup/core/ClassKeys.h"
#include "setup/core/HelperProtocol.h"
#include "setup/core/TSetupTexts.h"
#include "util/Text.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include <unistd.h>

using namespace vsetup;

namespace {
const QString kProgramKey = QStringLiteral("\\Software\\Velmora\\");
const QString kProgramName = QStringLiteral("Velmora");

bool IsWord(const QString &arg, const char *word) { return arg.compare(QLatin1String(word), Qt::CaseInsensitive) == 0; }
} // namespace

// These window flags give a title bar without a close button; BOKClick does the work of leaving.
TFUpdater::TFUpdater(const QStringList &arguments, const TSetupTexts &texts, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_arguments(arguments),
      m_texts(texts) {
  setObjectName(QStringLiteral("FUpdater"));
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
  ApplyTexts();
}

TFUpdater::~TFUpdater() = default;

void TFUpdater::ApplyTexts() { setWindowTitle(m_texts.LNGUpdaterCaption); }

void TFUpdater::Log(const QString &line) { Memo->appendPlainText(line); }

QStringList TFUpdater::LogLines() const { return Memo->toPlainText().split(QLatin1Char('\n')); }

// Starts from the registry each time, so a retry does not keep the INI file of the run before.
void TFUpdater::ChooseStore() {
  UseRegistry = true;
  MachineIniFile.clear();
  m_ini.reset();
  // The first "-INI" counts, and only with a file name after it.
  const qsizetype at = m_arguments.indexOf(QStringLiteral("-INI"));
  if (at >= 0 && at + 1 < m_arguments.size()) {
    UseRegistry = false;
    MachineIniFile = UnquoteArgument(m_arguments[at + 1]);
    // If the file cannot be opened, m_ini stays null and UseRegistry stays false: reads then give
    // their defaults and writes do nothing, instead of going to the registry.
    try {
      m_ini = std::make_unique<IniFile>(MachineIniFile);
    } catch (const std::exception &e) {
      Log(QString::fromUtf8(e.what()));
    }
  }
}

// A missing key, a missing value and a failed read all give the default, so a caller cannot tell
// them apart.
QString TFUpdater::ReadString(const QString &key, const QString &name, const QString &def) {
  if (!UseRegistry)
    return m_ini ? m_ini->ReadString(key, name, def) : def;
  try {
    Registry reg(RootKey::HKEY_LOCAL_MACHINE, true);
    if (reg.OpenKeyReadOnly(kProgramKey + key) && reg.ValueExists(name))
      return reg.ReadString(name);
  } catch (const std::exception &) {
  }
  return def;
}

int TFUpdater::ReadInteger(const QString &key, const QString &name, int def) {
  if (!UseRegistry)
    return m_ini ? m_ini->ReadInteger(key, name, def) : def;
  try {
    Registry reg(RootKey::HKEY_LOCAL_MACHINE, true);
    if (reg.OpenKeyReadOnly(kProgramKey + key) && reg.ValueExists(name))
      return reg.ReadInteger(name);
  } catch (const std::exception &) {
  }
  return def;
}

namespace {
// Opens (or creates) the machine-wide key, lets the writer set its value and saves it.
template <class F> void WriteMachineValue(const QString &key, const TSetupTexts &texts, F write) {
  Registry reg(RootKey::HKEY_LOCAL_MACHINE);
  if (!reg.OpenKey(key, true))
    throw ERegistryException(FormatS(texts.LNGRegistryKeyNotOpened, key));
  write(reg);
  reg.CloseKey();
}
} // namespace

// An equal value is not written again, which leaves an unchanged INI file unmodified. A missing
// value reads as empty, so writing an empty text to it does nothing.
void TFUpdater::WriteString(const QString &key, const QString &name, const QString &value) {
  if (ReadString(key, name, QString()) == value)
    return;
  if (!UseRegistry) {
    if (m_ini)
      m_ini->WriteString(key, name, value);
    return;
  }
  WriteMachineValue(kProgramKey + key, m_texts, [&](Registry &reg) { reg.WriteString(name, value); });
}

void TFUpdater::WriteInteger(const QString &key, const QString &name, int value) {
  // A missing value reads as 0, so writing 0 to it changes nothing.
  if (ReadInteger(key, name, 0) == value)
    return;
  if (!UseRegistry) {
    if (m_ini)
      m_ini->WriteInteger(key, name, value);
    return;
  }
  WriteMachineValue(kProgramKey + key, m_texts, [&](Registry &reg) { reg.WriteInteger(name, value); });
}

void TFUpdater::FixUpdateInIni() {
  // The default -1 means that there is no Update entry. The deletions reach the disk when
  // MakeUpdate saves the file at its end.
  if (m_ini && m_ini->ReadInteger(QStringLiteral("Program"), QStringLiteral("Update"), -1) != -1) {
    m_ini->DeleteKey(QStringLiteral("Program"), QStringLiteral("Update"));
    m_ini->DeleteKey(QStringLiteral("Program"), QStringLiteral("NextUpdate"));
  }
}

// Adds the arguments the jobs share, runs the helper and reports its errors in the log and in a
// message box. The result is the helper's code, or -1 if it did not run, and callers count
// everything but kDone as an error.
int TFUpdater::RunHelper(QStringList arguments, bool asRoot) {
  if (UseRegistry)
    arguments << QStringLiteral("--schedule");
  if (!LanguageFile.isEmpty())
    arguments << QStringLiteral("--language") << LanguageFile;
  // Read at this point, so the helper gets all lines logged so far.
  arguments << QStringLiteral("--head") << Memo->toPlainText();
  const HelperClient::Result r =
      HelperClient::Run(arguments, asRoot, m_texts, [this](const QString &line) { Log(line); });
  if (!r.why.isEmpty())
    Log(r.why);
  for (const QString &e : r.errors) {
    Log(e);
    ShowMessage(e);
  }
  // The schedule the machine held is the user's now.
  if (r.values.contains(QStringLiteral("Update")) || r.values.contains(QStringLiteral("NextUpdate"))) {
    try {
      Registry reg(RootKey::HKEY_CURRENT_USER);
      if (reg.OpenKey(QStringLiteral("\\Software\\Velmora\\Program"), true)) {
        // The helper may return one of the two values, and a value it did not return leaves the
        // user's entry alone.
        for (const QString &name : {QStringLiteral("Update"), QStringLiteral("NextUpdate")})
          if (r.values.contains(name))
            reg.WriteInteger(name, r.values.value(name).toInt());
        reg.CloseKey();
      }
    } catch (const std::exception &e) {
      ShowMessage(QString::fromUtf8(e.what()));
    }
  }
  return r.Ran() ? r.code : -1;
}

// Writes the user's class, extensions and desktop files first and then lets the helper do the
// machine's part from the unparsed pairs. Each step catches its own failure so that the next one
// still runs. Error depends on the helper's result alone.
void TFUpdater::ChangeRegistry(const QString &programFile, const QString &pairs) {
  QStringList skipped;
  const QList<TAssociationPair> list = ParsePairs(pairs, &skipped);
  for (const QString &s : skipped)
    Log(FormatS(m_texts.LNGPairSkipped, s));
  // The user's own keys and desktop files with the user's rights, the machine's by the helper.
  try {
    WriteFileClass(RootKey::HKEY_CURRENT_USER, programFile, m_texts);
  } catch (const std::exception &e) {
    Log(QString::fromUtf8(e.what()));
    ShowMessage(QString::fromUtf8(e.what()));
  }
  QStringList associated, released;
  for (const TAssociationPair &p : list) {
    try {
      SetExtensionClass(RootKey::HKEY_CURRENT_USER, p.extension, p.associate, m_texts);
    } catch (const std::exception &e) {
      ShowMessage(QString::fromUtf8(e.what()));
    }
    (p.associate ? associated : released) << p.extension;
    Log(p.extension + QLatin1Char(' ') + p.flagText);
  }
  bool applied = false;
  try {
    // Takes both lists together, after the loop has sorted all extensions. An exception leaves
    // applied false, so the general message follows the particular one in the log.
    applied = DesktopAssociations::Apply(programFile, associated, released);
  } catch (const std::exception &e) {
    Log(QString::fromUtf8(e.what()));
  }
  if (!applied)
    Log(m_texts.LNGDesktopFilesNotWritten);
  if (RunHelper({QString::fromLatin1(helper::kAssociate), QStringLiteral("--program"), programFile,
                 QStringLiteral("--pairs"), pairs},
                HelperClient::MachineNeedsRoot()) != helper::kDone)
    Error = true;
}

void TFUpdater::ChangeKVRegistration(const QString &command) {
  if (RunHelper({QString::fromLatin1(helper::kOpenCommand), QStringLiteral("--program"), Dest,
                 QStringLiteral("--command"), DecodeQuot(command)},
                HelperClient::MachineNeedsRoot()) != helper::kDone)
    Error = true;
}

// Takes entries of the form key|name|value|type, separated by "#". The entry Program|Level|7|i
// writes the integer 7 as Level under Program; a type starting with "s" writes text, and other
// types are logged without being written.
void TFUpdater::WriteSettingsValues(const QString &items) {
  std::unique_ptr<StringList> list(SplitToList(QLatin1Char('#'), UnquoteArgument(items)));
  // The program never sends these; the machine's values are written only where this user may.
  const bool refused = UseRegistry && HelperClient::MachineNeedsRoot();
  for (int i = 0; i < list->Count(); ++i) {
    QString item = list->Strings(i);
    if (item.isEmpty())
      continue;
    // Takes the part before the next bar off the entry; what remains after three cuts is the type.
    // Without a bar it returns an empty text and leaves the entry alone, so Program|Level ends
    // with the type "Level" and nothing is written.
    const auto cut = [&item]() {
      const qsizetype bar = item.indexOf(QLatin1Char('|'));
      if (bar < 0)
        return QString();
      const QString part = item.left(bar);
      item.remove(0, bar + 1);
      return part;
    };
    const QString key = cut();
    const QString name = cut();
    const QString value = cut();
    const QString type = item;
    Log(FormatS(m_texts.LNGKeyNameValue, key, name, value));
    if (refused) {
      Log(m_texts.LNGNoSettingsAsAdministrator);
      continue;
    }
    try {
      if (type.startsWith(QLatin1Char('i'))) {
        bool ok = false;
        // Spaces around the number are accepted, but "7x" is logged and skipped, and the loop goes
        // on with the next entry.
        const int n = value.trimmed().toInt(&ok);
        if (!ok) {
          Log(FormatS(m_texts.LNGNoInteger, value));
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

void TFUpdater::UpdateCopy() {
  // Tells BOKClick that an update was tried, so that it clears away the download folder.
  Restart = true;
  TargetRefused = false;
  if (Dest.isEmpty())
    return;
  const QString dest = IncludeTrailingDelimiter(Dest);
  // The program closes after it started setup: its files are free once it has ended.
  for (int waited = 0; waited < WaitMilliseconds; waited += 50) {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    QThread::msleep(50);
  }
  QStringList args{QString::fromLatin1(helper::kUpdate), QStringLiteral("--target"), dest, QStringLiteral("--source"),
                   IncludeTrailingDelimiter(Source)};
  if (!Version.isEmpty())
    args << QStringLiteral("--version") << Version;
  const int code = RunHelper(args, HelperClient::NeedsRoot(dest));
  // A refused target also keeps BOKClick from starting a program out of that folder.
  if (code == helper::kRefused)
    TargetRefused = true;
  if (code != helper::kDone)
    Error = true;
}

// Missing arguments read as empty texts, because value() is used instead of an index. A first
// argument that names no job ends the method without saving the INI file.
void TFUpdater::MakeUpdate() {
  Restart = false;
  ChooseStore();
  const QString first = m_arguments.value(0);
  if (first == QLatin1String("-Registry")) {
    WriteSettingsValues(m_arguments.value(1));
  } else if (first == QLatin1String("-Update")) {
    // The arguments come as a list; a pair of quotes around one is a caller's that still quotes.
    Dest = UnquoteArgument(m_arguments.value(1));
    Source = UnquoteArgument(m_arguments.value(2));
    const QString fourth = UnquoteArgument(m_arguments.value(3));
    if (!UseRegistry)
      FixUpdateInIni();
    // Reset for a retry, so that an earlier failure does not stick to a run that succeeds.
    Error = false;
    if (!fourth.isEmpty())
      Log(m_texts.LNGOldVersion + QLatin1Char(' ') + fourth);
    Log(m_texts.LNGSource + QLatin1Char(' ') + Source);
    Log(m_texts.LNGDestination + QLatin1Char(' ') + Dest);
    Log(QString());
    // The job is named by the whole third argument; a folder that merely contains the word is
    // an update folder. The helper saves the log in the installation.
    try {
      if (IsWord(Source, "kvregistry")) {
        ChangeKVRegistration(fourth);
      } else if (IsWord(Source, "registry")) {
        ChangeRegistry(Dest, fourth);
      } else {
        // The fourth argument has three meanings: a command, a list of pairs or, here, the
        // version.
        Version = SafeVersionText(fourth);
        UpdateCopy();
      }
    } catch (const std::exception &e) {
      Log(QString::fromUtf8(e.what()));
      ShowMessage(QString::fromUtf8(e.what()));
    }
  } else {
    return;
  }
  // Saves what the settings job or FixUpdateInIni changed. An unchanged file is not rewritten.
  if (!UseRegistry && m_ini && m_ini->Modified()) {
    try {
      m_ini->UpdateFile();
    } catch (const std::exception &e) {
      Log(QString::fromUtf8(e.what()));
    }
  }
}

void TFUpdater::RemoveDownloadFolder() {
  // The program's own download folder (its name, the archive and the version file in it, the
  // user's own), with what the program unpacked there: nothing of the update is left behind.
  const QString folder = WithoutTrailingDelimiter(Source);
  if (!ExtractFileName(folder).startsWith(QLatin1String("velmora-update-")) || OwnerOf(folder) != ::geteuid() ||
      !IsFolder(folder) || !IsFile(folder + QStringLiteral("/velmora.zip")) ||
      !IsFile(folder + QStringLiteral("/version.txt")))
    return;
  SafeFiles::RemoveTree(folder);
}

void TFUpdater::BOKClick() {
  if (!TargetRefused)
    ExecuteFile(IncludeTrailingDelimiter(Dest) + kProgramName, {}, Dest, SW_SHOWNORMAL);
  // Restart is true after UpdateCopy alone; in the registry jobs Source is a job word and not a
  // folder.
  if (Restart)
    RemoveDownloadFolder();
  close();
  // Ends the event loop even if another window of setup is still open.
  QCoreApplication::quit();
}

// The log is not cleared, so the new run's lines follow the old ones.
void TFUpdater::BRetryClick() { MakeUpdate(); }

TFwait::TFwait(QWidget *parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("Fwait"));
  setFixedSize(124, 39);
  Label1 = new QLabel(QStringLiteral("Please wait!"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  QFont f = Label1->font();
  f.setPointSize(f.pointSize() + 4);
  Label1->setFont(f);
  Label1->setAlignment(Qt::AlignCenter);
  // The label fills the window, so the fixed size must be set before rect() is read.
  Label1->setGeometry(rect());
}
