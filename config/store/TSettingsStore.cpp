/*
 * Reads and writes the program's settings either in the registry or in a pair of INI files, one
 * for the machine and one for the user. Opening picks the store: an existing machine INI selects
 * INI mode, its absence the registry. The machine store has to be opened before the user store,
 * whose folder is read from the machine INI. In INI mode a write changes the file in memory and
 * notes the key; user changes are then saved at once unless a batch or write-behind holds them,
 * while machine changes wait for SaveInis. Saving merges the noted keys into the file as it is on
 * disk at that moment.
 */
#include "config/store/TSettingsStore.h"

#include "config/store/LanguageFiles.h"
#include "platform/Exception.h"
#include "platform/IniFile.h"
#include "platform/SafeFiles.h"
#include "platform/Registry.h"
#include "platform/StringList.h"
#include "util/Paths.h"
#include "util/SilentLog.h"
#include "util/Text.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QString kUserIniName = QStringLiteral("VelUser.ini");
const QString kMachineIniName = QStringLiteral("VelMachine.ini");
// Default handed to the HomeDir read in openUser, so that a missing key can be told from one that
// is present.
const QString kNoHome = QStringLiteral("<nix>");

QString withSlash(const QString &folder) {
  return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

RootKey rootOf(bool machine) { return machine ? RootKey::HKEY_LOCAL_MACHINE : RootKey::HKEY_CURRENT_USER; }

// An entry of a change set: the key without case, then the section and key as written, which
// mergeIntoFile takes apart again.
QString changeEntry(const QString &section, const QString &key) {
  // For section "User" and key "HomeDir" the entry is "user", 1, "homedir", 2, "User", 1,
  // "HomeDir", with the numbers standing for those control characters. They keep the parts
  // separable even when a name contains spaces, dots or slashes.
  return section.toCaseFolded() + QChar(1) + key.toCaseFolded() + QChar(2) + section + QChar(1) + key;
}

// "VelMachine.ini" beside the program, in whatever case `setup` wrote it.
QString findMachineIni(const QString &editorFolder) {
  const QString exact = editorFolder + kMachineIniName;
  if (QFileInfo::exists(exact))
    return exact;
  // Reached when the exact spelling does not exist, as can happen on a file system that
  // distinguishes case.
  const QStringList names = QDir(editorFolder).entryList(QDir::Files | QDir::Hidden);
  for (const QString &n : names)
    if (n.compare(kMachineIniName, Qt::CaseInsensitive) == 0)
      return editorFolder + n;
  // With no match the exact path is still returned; chooseMachineIni then finds no file there and
  // turns to the registry.
  return exact;
}

// The file's size and modification time, to notice a change by another program.
QString fileStamp(const QString &path) {
  const QFileInfo fi(path);
  if (!fi.exists())
    return QString();
  // Gives for example "120@1700000000000". A missing file has the empty stamp, so its later
  // appearance counts as a change too.
  return QString::number(fi.size()) + QLatin1Char('@') + QString::number(fi.lastModified().toMSecsSinceEpoch());
}

// Writes the changed keys from memory into the file as it is on disk now and saves it; the
// result is the file's new content.
// A private file (the user's, which holds paths and the file history) is made for the user alone.
std::unique_ptr<IniFile> mergeIntoFile(const QString &path, const IniFile &memory, const QSet<QString> &changes,
                                       bool privateFile = false) {
  // Loads a fresh copy instead of saving the caller's, so keys that another program wrote in the
  // meantime survive. If this run changed y and another program changed x, the saved file holds
  // both; for a key changed by both, this run's value wins.
  auto disk = std::make_unique<IniFile>(path);
  if (privateFile)
    disk->SetNewFilePermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  for (const QString &entry : changes) {
    // Takes the part behind character 2, the names as written, and splits it into section (0) and
    // key (1).
    const QStringList sk = entry.section(QChar(2), 1).split(QChar(1));
    disk->WriteString(sk.at(0), sk.at(1), memory.ReadString(sk.at(0), sk.at(1), QString()));
  }
  // An exception from here passes to the caller before it has cleared its change set, so the same
  // keys are merged again at the next save.
  disk->UpdateFile();
  return disk;
}

void logBadValue(const QString &section, const QString &key, const QString &message) {
  LogExceptionSilent(message, QStringLiteral("TSettingsStore: [%1] %2").arg(section, key));
}

// A registry read: the value when it exists with one of the accepted types; otherwise false.
// A value of another type reads as missing and is logged.
template <class Read>
bool readRegistry(bool machine, const QString &section, const QString &key, std::initializer_list<TRegDataType> types,
                  Read read) {
  // The read callback runs inside the try as well: if it throws, the caller's variable keeps the
  // default it was set to beforehand, and the failure is only logged.
  try {
    Registry reg(rootOf(machine), true);
    if (!reg.OpenKeyReadOnly(TSettingsStore::RegistryKey(section)))
      return false;
    if (!reg.ValueExists(key))
      return false;
    // The type is checked before reading, so that a value stored as text, for instance, is not
    // handed to an integer read.
    const TRegDataType t = reg.GetDataType(key);
    bool fits = false;
    for (TRegDataType ok : types)
      fits = fits || t == ok;
    if (!fits) {
      logBadValue(section, key, QStringLiteral("value of another type in the registry"));
      return false;
    }
    read(reg);
    return true;
  } catch (const std::exception &e) {
    LogExceptionSilent(e, QStringLiteral("TSettingsStore read [%1] %2").arg(section, key));
    return false;
  }
}

template <class Write> void writeRegistry(bool machine, const QString &section, const QString &key, Write write) {
  // Errors end here in the log, so the setters built on this do not report a failed registry write
  // to their callers. What fails later, when collected registry writes are flushed, surfaces in
  // SaveInis instead.
  try {
    Registry reg(rootOf(machine), false);
    if (reg.OpenKey(TSettingsStore::RegistryKey(section), true))
      write(reg);
    reg.CloseKey();
  } catch (const std::exception &e) {
    LogExceptionSilent(e, QStringLiteral("TSettingsStore write [%1] %2").arg(section, key));
  }
}

} // namespace

QString PrivateTempFolder() {
  QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
  if (base.isEmpty())
    base = QDir::homePath() + QStringLiteral("/.cache");
  // The result ends with a slash, so a file name can be appended directly, as openUser does. With
  // base "/home/u/.cache" it is "/home/u/.cache/velmora/Temp/".
  const QString folder = base + QStringLiteral("/velmora/Temp/");
  QDir().mkpath(folder);
  // Set on every call, so a folder that already existed with wider permissions is narrowed to its
  // owner too. The execute bit is what lets the owner enter the folder.
  QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  return folder;
}

QString ProgramTempFolder(const QString &configured) {
  // An empty result means that no private folder could be had in the configured place; the user's
  // own temporary folder takes over.
  const QString own = SafeFiles::PrivateFolderIn(configured);
  return own.isEmpty() ? PrivateTempFolder() : own;
}

TSettingsStore::TSettingsStore() = default;
TSettingsStore::~TSettingsStore() {
  // Without write-behind there is nothing to end here. Machine INI changes still waiting at this
  // point are not saved, so SaveInis has to be called before.
  if (!writeBehind_)
    return;
  // Ending write-behind saves what waits and may throw. An exception leaving a destructor would
  // terminate the program, so it is logged.
  try {
    SetWriteBehind(false);
  } catch (const std::exception &e) {
    LogExceptionSilent(e, QStringLiteral("TSettingsStore: closing"));
  }
}

void TSettingsStore::SetWriteBehind(bool on, std::function<void()> notice) {
  // Cleared even when the mode stays as it is: EndFirstStart then no longer ends a write-behind
  // that the caller has taken over.
  firstStartBatch_ = false; // the caller decides from now on
  if (!on && writeBehind_) {
    // Flushed before the mode changes: a save that fails leaves everything waiting.
    SaveInis();
    writeBehind_ = false;
    notice_ = {};
    Registry::SetWriteBehind(false);
    return;
  }
  writeBehind_ = on;
  // Has to copy the notice before the next step moves it into the registry; in the other order
  // notice_ could end up empty and user INI changes would go unannounced.
  notice_ = on ? notice : std::function<void()>();
  if (on) {
    Registry::SetWriteBehind(true, std::move(notice));
    // what waits already (the writes of a first start) is saved by the caller's save too
    if (notice_ && ((UseRegistry && Registry::WriteBehindPending()) || userPending_))
      notice_();
  }
}

// Three cases: a batch begun by beginFirstStart is saved and ended; write-behind chosen by the
// caller stays on and keeps its changes waiting; without write-behind the changes are saved
// directly.
void TSettingsStore::EndFirstStart() {
  if (firstStartBatch_)
    SetWriteBehind(false);
  else if (!writeBehind_)
    SaveInis(); // the INI mode writes through: the machine INI's changes are saved here
}

QString TSettingsStore::RegistryKey(const QString &section) {
  return QStringLiteral("\\Software\\Velmora\\") + section;
}

// ---------------------------------------------------------------- opening

void TSettingsStore::chooseMachineIni(const QStringList &arguments, const QString &editorFolder) {
  // Everything that appends a file name to EditorFolder relies on the closing slash added here.
  EditorFolder = withSlash(editorFolder.isEmpty() ? QCoreApplication::applicationDirPath() : editorFolder);
  // A relative parameter names a file seen from where the program was started.
  if (!arguments.isEmpty() && !arguments.first().isEmpty() &&
      arguments.first().endsWith(QLatin1String(".INI"), Qt::CaseInsensitive))
    MachineIniPath = QFileInfo(arguments.first()).absoluteFilePath();
  else
    MachineIniPath = findMachineIni(EditorFolder);
  // The two volumes are kept separately because the machine INI may be given as a parameter and
  // lie on another drive than the program. Both go into PortablePaths.
  PortAppDrive = VolumeOf(MachineIniPath);
  EditorDrive = VolumeOf(EditorFolder);
  // Decides the mode for all later reads and writes. A parameter naming a file that does not exist
  // therefore also leads to the registry, and MachineIniFile stays null there.
  UseRegistry = !QFileInfo(MachineIniPath).isFile();
  MachineIniFile.reset();
  PortableApplication = false;
  if (!UseRegistry) {
    try {
      MachineIniFile = std::make_unique<IniFile>(MachineIniPath);
    } catch (const std::exception &e) {
      // unreadable: an empty machine store that is never written back
      LogExceptionSilent(e, QStringLiteral("TSettingsStore.OpenMachineStore ") + MachineIniPath);
      // Keeps the rule that MachineIniFile is set whenever UseRegistry is false; the getters and
      // setters use it without a check. WriteProtection keeps SaveInis from writing this empty
      // store over the real file.
      MachineIniFile = std::make_unique<IniFile>(QString());
      WriteProtection = true;
    }
    // Has to be known before openUser runs, since PortApp is applied to the home folder there.
    PortableApplication =
        MachineIniFile->ReadBool(QStringLiteral("Pascal"), QStringLiteral("PortableApplication"), false);
  }
}

void TSettingsStore::OpenMachineStore(const QStringList &arguments, const QString &editorFolder) {
  // Reset first because chooseMachineIni can only raise the flag; a value left from an earlier
  // opening would otherwise persist.
  WriteProtection = false;
  chooseMachineIni(arguments, editorFolder);
  // The flag is tested first, so an unreadable machine INI is not probed: getWriteProtection lifts
  // the protection for its trial save.
  WriteProtection = WriteProtection || getWriteProtection();
}

void TSettingsStore::OpenForStartupRead(const QStringList &arguments, const QString &editorFolder) {
  // Set without the trial write of OpenMachineStore, so this opening leaves the machine INI
  // untouched. chooseMachineIni does not lower the flag. Opening the user store as a probe
  // likewise creates no folder or file and starts no first-start handling.
  WriteProtection = true;
  chooseMachineIni(arguments, editorFolder);
  openUser(true);
}

// Needs the mode and the machine INI from OpenMachineStore.
void TSettingsStore::OpenUserStore() { openUser(false); }

void TSettingsStore::beginFirstStart() {
  // If the caller has already turned write-behind on, the first start's writes simply join it, and
  // firstStartBatch_ stays false so that EndFirstStart does not switch the caller's mode off.
  if (writeBehind_)
    return;
  writeBehind_ = true;
  firstStartBatch_ = true;
  Registry::SetWriteBehind(true);
}

void TSettingsStore::openUser(bool probe) {
  FirstStartAfterInstallation = false;
  UserIniFile.reset();
  UserIniPath.clear();
  // Keys noted for a previously opened user INI must not be merged into the one opened now.
  userChanges_.clear();
  userPending_ = false;
  if (UseRegistry) {
    if (!probe) {
      // Starts as true so that a registry that cannot be asked does not count as a first start,
      // which would write the defaults over existing settings.
      bool exists = true;
      try {
        exists = Registry(RootKey::HKEY_CURRENT_USER, true).KeyExists(QStringLiteral("\\Software\\Velmora"));
      } catch (const std::exception &e) {
        LogExceptionSilent(e, QStringLiteral("TSettingsStore.OpenUserStore"));
      }
      if (!exists) {
        FirstStartAfterInstallation = true;
        // Comes before the colours are written, so that their registry writes are already
        // collected and reach the disk in the same save as the rest of the first start.
        beginFirstStart();
        WriteFirstStartColors();
      }
    }
    HomeDir = withSlash(GetAppDataFolder()) + QStringLiteral("Velmora/");
    if (!probe)
      QDir().mkpath(HomeDir);
    return;
  }
  // Without this key there is no user INI: UserIniFile stays null, user reads give their defaults
  // and user writes are not stored. A start-up read skips the message.
  const QString home = MachineIniFile->ReadString(QStringLiteral("User"), QStringLiteral("HomeDir"), kNoHome);
  if (home == kNoHome) {
    if (!probe)
      ErrorMsg(QStringLiteral("In section [user] of the configurationfile \"%1\" the value\n"
                              "of the key \"HomeDir\" for the home-directory of the user ist not set.")
                   .arg(MachineIniPath));
    return;
  }
  // The user name is filled in first and the portable form resolved afterwards; the slash is added
  // last because the file name is appended directly.
  HomeDir = withSlash(PortApp(ExpandUserName(home)));
  QString path = HomeDir + kUserIniName;
  // a start-up read takes a user INI that does not exist yet as an empty one
  if (!probe) {
    QDir().mkpath(HomeDir);
    if (!QFileInfo::exists(path)) {
      FirstStartAfterInstallation = true;
      QFile f(path);
      // it will hold paths and the file history: the user's alone
      if (!f.open(QIODevice::WriteOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        ErrorMsg(QStringLiteral("Could not create the configurationfile \"%1\"!").arg(path));
        // The session goes on with a user INI in the private temporary folder; the message above
        // names the path that failed.
        path = PortApp(PrivateTempFolder() + kUserIniName);
      }
      f.close();
      UserIniPath = path;
      try {
        WriteFirstStartColors();
      } catch (...) {
        // the colours are written again at the next save
      }
    }
  }
  try {
    UserIniFile = std::make_unique<IniFile>(path);
    UserIniPath = path;
    // Taken right after loading, as the reference by which HasUserIni notices a change made by
    // someone else.
    userStamp_ = fileStamp(path);
  } catch (const Exception &e) {
    // UserIniFile was reset at the top and is still null here, so HasUserIni answers false and the
    // session runs on defaults.
    UserIniPath.clear();
    if (!probe)
      ErrorMsg(QStringLiteral("Could not create the configurationfile \"%1\"!").arg(path) + QLatin1Char(' ') +
               e.Message);
  }
}

// Finds out by trying: in INI mode a real key is written and saved, and an exception on the way
// means protected. In registry mode the question is whether the machine hive can be written.
bool TSettingsStore::getWriteProtection() {
  if (UseRegistry)
    return !Registry::HiveWritable(RootKey::HKEY_LOCAL_MACHINE);
  try {
    MachineIniFile->WriteString(QStringLiteral("Pascal"), QStringLiteral("WriteProtection"), QStringLiteral("ok"));
    MachineIniChanged(QStringLiteral("Pascal"), QStringLiteral("WriteProtection"));
    const bool wasProtected = WriteProtection;
    // SaveInis skips the machine INI while this flag is set, so it is lowered for the trial;
    // otherwise the probe would succeed without touching the file.
    WriteProtection = false;
    SaveInis();
    WriteProtection = wasProtected;
    return false;
  } catch (const std::exception &) {
    return true;
  }
}

// ---------------------------------------------------------------- flushing

void TSettingsStore::MachineIniChanged(const QString &section, const QString &key) {
  // Only notes the key. The value stays in MachineIniFile, and the file is written by SaveInis.
  machineChanges_.insert(changeEntry(section, key));
}

// Besides answering, this refreshes the memory copy, so readers and writers call it before they
// touch UserIniFile. With own changes pending nothing is reloaded, since that would discard them;
// the merge at the flush brings in the other program's keys instead.
bool TSettingsStore::HasUserIni() const {
  if (!UserIniFile)
    return false;
  // another program (or another run of this one) may have written the file meanwhile
  if (!userPending_ && userStamp_ != fileStamp(UserIniPath)) {
    try {
      UserIniFile = std::make_unique<IniFile>(UserIniPath);
      userStamp_ = fileStamp(UserIniPath);
    } catch (const std::exception &e) {
      // The old content stays in use, and the old stamp too, so the next call tries again.
      LogExceptionSilent(e, QStringLiteral("TSettingsStore: ") + UserIniPath);
    }
  }
  return true;
}

void TSettingsStore::UserIniChanged(const QString &section, const QString &key) {
  // The new value must already be in UserIniFile: the flush takes it from there, and the set holds
  // just the names.
  userChanges_.insert(changeEntry(section, key));
  const bool wasPending = userPending_;
  userPending_ = true;
  if (writeBehind_) {
    // The notice is given once, when the first change starts to wait. Ten writes in a row give one
    // notice; after a flush the next write gives another.
    if (!wasPending && notice_)
      notice_();
    return;
  }
  if (userBatch_ > 0)
    return;
  // A failed save is logged and leaves the change pending, so a later write or SaveInis carries it
  // along.
  try {
    FlushUserIni();
  } catch (const std::exception &e) {
    LogExceptionSilent(e, QStringLiteral("TSettingsStore: ") + UserIniPath);
  }
}

void TSettingsStore::FlushUserIni() {
  if (!UserIniFile || !userPending_)
    return;
  // The merged file replaces the memory copy, which makes values written by other programs visible
  // here. If the merge throws, the assignment and the lines below do not happen and nothing
  // pending is lost.
  UserIniFile = mergeIntoFile(UserIniPath, *UserIniFile, userChanges_, true);
  // Renewed after the own save, or HasUserIni would take it for a foreign change and reload.
  userStamp_ = fileStamp(UserIniPath);
  userChanges_.clear();
  userPending_ = false;
}

void TSettingsStore::BeginUserBatch() { ++userBatch_; }

void TSettingsStore::EndUserBatch() {
  // Batches nest: with two begun, the first end lowers the count to 1 and saves nothing, the
  // second reaches 0 and saves once. A surplus end is ignored, and under write-behind the changes
  // go on waiting.
  if (userBatch_ > 0 && --userBatch_ == 0 && userPending_ && !writeBehind_) {
    try {
      FlushUserIni();
    } catch (const std::exception &e) {
      LogExceptionSilent(e, QStringLiteral("TSettingsStore: ") + UserIniPath);
    }
  }
}

void TSettingsStore::SaveInis() {
  if (UseRegistry) {
    try {
      Registry::FlushWriteBehind();
    } catch (const ERegistryException &e) {
      // Rethrown as the file error type, so that callers meet a failed registry save as a failed
      // file save.
      throw EFileError(e.Message);
    }
    return;
  }
  if (!WriteProtection && MachineIniFile && !machineChanges_.isEmpty()) {
    // Other programs share the file: merge this run's keys into what is on disk now.
    mergeIntoFile(MachineIniPath, *MachineIniFile, machineChanges_);
    // Reached after a successful merge only; a failed one keeps the keys for the next attempt.
    machineChanges_.clear();
  }
  FlushUserIni();
}

IniFile *TSettingsStore::DumpFileOf(int dest) const {
  switch (dest) {
  case dMachine:
    return DumpIniFileHKLM.get();
  case dUserFile:
    return DumpIniFileAllUsers.get();
  default:
    return DumpIniFileHKCU.get();
  }
}

// ---------------------------------------------------------------- strings

QString TSettingsStore::ReadString(int dest, const QString &section, const QString &key, const QString &def) const {
  // Both user destinations read the current user's hive in this mode; only dMachine selects the
  // machine's.
  if (UseRegistry) {
    QString result = def;
    readRegistry(dest == dMachine, section, key, {TRegDataType::rdString, TRegDataType::rdExpandString},
                 [&](Registry &reg) { result = reg.ReadString(key); });
    return result;
  }
  if (dest == dMachine)
    return MachineIniFile->ReadString(section, key, def);
  if (!HasUserIni())
    return def;
  // A key in the machine INI takes precedence over the user's. If the machine INI has Language=de
  // and the user INI Language=en, the result is "de", although a user write still goes to the user
  // INI. The integer, Boolean and binary reads follow the same order.
  if (MachineIniFile->ValueExists(section, key))
    return MachineIniFile->ReadString(section, key, def);
  return UserIniFile->ReadString(section, key, def);
}

QString TSettingsStore::ReadStringM(const QString &s, const QString &k, const QString &d) const {
  return ReadString(dMachine, s, k, d);
}
QString TSettingsStore::ReadStringF(const QString &s, const QString &k, const QString &d) const {
  return ReadString(dUserFile, s, k, d);
}
QString TSettingsStore::ReadStringU(const QString &s, const QString &k, const QString &d) const {
  return ReadString(dUser, s, k, d);
}

void TSettingsStore::WriteString(int dest, const QString &section, const QString &key, const QString &value) {
  // In dump mode the value goes to the dump file of its destination and the real store stays
  // unchanged. Reads do not look at DumpMode.
  if (DumpMode) {
    if (IniFile *f = DumpFileOf(dest))
      f->WriteString(section, key, value);
    return;
  }
  if (UseRegistry) {
    writeRegistry(dest == dMachine, section, key, [&](Registry &reg) { reg.WriteString(key, value); });
    return;
  }
  // Memory first, then the note of the change, because noting a user key may save the file at
  // once. Without a user INI a user value is not stored.
  if (dest == dMachine) {
    MachineIniFile->WriteString(section, key, value);
    MachineIniChanged(section, key);
  } else if (HasUserIni()) {
    UserIniFile->WriteString(section, key, value);
    UserIniChanged(section, key);
  }
}

void TSettingsStore::WriteStringM(const QString &s, const QString &k, const QString &v) {
  WriteString(dMachine, s, k, v);
}
void TSettingsStore::WriteStringF(const QString &s, const QString &k, const QString &v) {
  WriteString(dUserFile, s, k, v);
}
void TSettingsStore::WriteStringU(const QString &s, const QString &k, const QString &v) { WriteString(dUser, s, k, v); }

QString TSettingsStore::ReadStringFile(const QString &section, const QString &key, const QString &def) const {
  // The same condition as in WriteStringFile, so that a path is read from where it was written.
  if (LockedPaths || !UseRegistry)
    return PortApp(ReadStringM(section, key, def));
  // a link to nothing is the user's choice all the same: its reader names the fault
  auto usable = [](const QString &r) {
    // The user name is expanded for this test alone; the path returned keeps its unexpanded form.
    const QFileInfo info(ExpandUserName(r));
    return IsURL(r) || info.exists() || info.isSymLink();
  };
  // Looks in the user's settings first and then in the machine's, taking the first usable path. A
  // missing key yields def, so a def that exists ends the search early. If nothing is usable, the
  // last value read is returned as it is.
  QString r = PortApp(ReadStringF(section, key, def));
  if (!usable(r))
    r = PortApp(ReadStringU(section, key, def));
  if (!usable(r))
    r = PortApp(ReadStringM(section, key, def));
  return r;
}

void TSettingsStore::WriteStringFile(const QString &section, const QString &key, const QString &value) {
  // Stored in the form that PortApp turns back on reading.
  const QString v = UnPortApp(value);
  if (LockedPaths || !UseRegistry)
    WriteStringM(section, key, v);
  else
    WriteStringF(section, key, v);
}

// ---------------------------------------------------------------- integers and Booleans

int TSettingsStore::ReadIntegerU(const QString &section, const QString &key, int def) const {
  if (UseRegistry) {
    int result = def;
    // Another registry type, such as a number stored as text, is logged and gives def.
    readRegistry(false, section, key, {TRegDataType::rdInteger}, [&](Registry &reg) { result = reg.ReadInteger(key); });
    return result;
  }
  if (!HasUserIni())
    return def;
  if (MachineIniFile->ValueExists(section, key))
    return MachineIniFile->ReadInteger(section, key, def);
  return UserIniFile->ReadInteger(section, key, def);
}

void TSettingsStore::WriteIntegerU(const QString &section, const QString &key, int value) {
  if (DumpMode) {
    DumpIniFileHKCU->WriteInteger(section, key, value);
    return;
  }
  if (UseRegistry) {
    writeRegistry(false, section, key, [&](Registry &reg) { reg.WriteInteger(key, value); });
  } else if (HasUserIni()) {
    UserIniFile->WriteInteger(section, key, value);
    UserIniChanged(section, key);
  }
}

bool TSettingsStore::ReadBool(bool machine, const QString &section, const QString &key, bool def) const {
  if (UseRegistry) {
    bool result = def;
    // Booleans are accepted as registry integers, hence the same type as in ReadIntegerU.
    readRegistry(machine, section, key, {TRegDataType::rdInteger}, [&](Registry &reg) { result = reg.ReadBool(key); });
    return result;
  }
  if (machine)
    return MachineIniFile->ReadBool(section, key, def);
  if (!HasUserIni())
    return def;
  if (MachineIniFile->ValueExists(section, key))
    return MachineIniFile->ReadBool(section, key, def);
  return UserIniFile->ReadBool(section, key, def);
}

bool TSettingsStore::ReadBoolM(const QString &s, const QString &k, bool d) const { return ReadBool(true, s, k, d); }
bool TSettingsStore::ReadBoolU(const QString &s, const QString &k, bool d) const { return ReadBool(false, s, k, d); }

void TSettingsStore::WriteBool(bool machine, const QString &section, const QString &key, bool value) {
  if (DumpMode) {
    (machine ? DumpIniFileHKLM : DumpIniFileHKCU)->WriteBool(section, key, value);
    return;
  }
  if (UseRegistry) {
    writeRegistry(machine, section, key, [&](Registry &reg) { reg.WriteBool(key, value); });
  } else if (machine) {
    MachineIniFile->WriteBool(section, key, value);
    MachineIniChanged(section, key);
  } else if (HasUserIni()) {
    UserIniFile->WriteBool(section, key, value);
    UserIniChanged(section, key);
  }
}

void TSettingsStore::WriteBoolM(const QString &s, const QString &k, bool v) { WriteBool(true, s, k, v); }
void TSettingsStore::WriteBoolU(const QString &s, const QString &k, bool v) { WriteBool(false, s, k, v); }

// ---------------------------------------------------------------- binary data

int TSettingsStore::ReadBinaryStream(bool machine, const QString &section, const QString &key,
                                     QByteArray &stream) const {
  QByteArray bytes;
  if (UseRegistry) {
    readRegistry(machine, section, key, {TRegDataType::rdBinary, TRegDataType::rdUnknown},
                 [&](Registry &reg) { bytes = reg.ReadBinaryData(key); });
  } else {
    const IniFile *ini = nullptr;
    // Machine reads use the machine INI, and so do user reads of a key it contains, provided a
    // user INI is open. With neither branch taken ini stays null and the result is 0 bytes.
    if (machine || (HasUserIni() && MachineIniFile->ValueExists(section, key)))
      ini = MachineIniFile.get();
    else if (HasUserIni())
      ini = UserIniFile.get();
    if (ini) {
      const QString hex = ini->ReadString(section, key, QString()).trimmed();
      bytes = QByteArray::fromHex(hex.toLatin1());
    }
  }
  // Appends rather than replaces, and returns the number of bytes added. A stream of 4 bytes and a
  // stored "0AFF" give a stream of 6 bytes and the result 2.
  stream.append(bytes);
  return int(bytes.size());
}

int TSettingsStore::ReadBinaryStreamU(const QString &s, const QString &k, QByteArray &stream) const {
  return ReadBinaryStream(false, s, k, stream);
}

void TSettingsStore::WriteBinaryStream(bool machine, const QString &section, const QString &key,
                                       const QByteArray &stream) {
  if (UseRegistry) {
    writeRegistry(machine, section, key, [&](Registry &reg) { reg.WriteBinaryData(key, stream); });
    return;
  }
  // INI files hold text, so the bytes are written as hexadecimal digits, two for each byte: 10 and
  // 255 become "0AFF", which ReadBinaryStream turns back.
  const QString hex = QString::fromLatin1(stream.toHex().toUpper());
  if (machine) {
    MachineIniFile->WriteString(section, key, hex);
    MachineIniChanged(section, key);
  } else if (HasUserIni()) {
    UserIniFile->WriteString(section, key, hex);
    UserIniChanged(section, key);
  }
}

void TSettingsStore::WriteBinaryStreamU(const QString &s, const QString &k, const QByteArray &stream) {
  WriteBinaryStream(false, s, k, stream);
}

// ---------------------------------------------------------------- string lists

void TSettingsStore::SaveStrings(const QString &section, const QString &key, const StringList &values) {
  // Each item is followed by the separator, the last one too: "a.pas" and "b.pas" become "a.pas
  // |b.pas |". ReadStrings relies on that closing separator. An item must not contain " |" itself,
  // as it would come back as two.
  QString text;
  for (const QString &item : values)
    text += UnPortApp(item) + QStringLiteral(" |");
  WriteStringU(section, key, text);
}

void TSettingsStore::ReadStrings(const QString &section, const QString &key, StringList &values) const {
  values.Clear();
  QString s = ReadStringU(section, key, QString());
  qsizetype p;
  // Cuts items off the front: in "a.pas |b.pas |" the separator is found at 5, "a.pas" is added
  // and 7 characters are removed, leaving "b.pas |". Text without a following separator is not
  // added.
  while ((p = s.indexOf(QLatin1String(" |"))) > 0) {
    values.Add(PortApp(s.left(p)));
    s.remove(0, p + 2);
  }
}

// ---------------------------------------------------------------- paths and language

TPortablePaths TSettingsStore::PortablePaths() const {
  // Built anew for each conversion, so a store opened later is taken into account at once. The
  // values are matched by position and have to follow the order of the fields in TPortablePaths.
  return TPortablePaths{EditorFolder, EditorDrive, PortAppDrive, PortableApplication};
}

QString TSettingsStore::PortApp(const QString &s) const { return ::PortApp(s, PortablePaths()); }
QString TSettingsStore::UnPortApp(const QString &s) const { return ::UnPortApp(s, PortablePaths()); }

QString TSettingsStore::GetDefaultLanguageFile() const { return ::GetDefaultLanguageFile(EditorFolder); }

QString TSettingsStore::PathAsStored(const QString &section, const QString &key, const QString &path) const {
  // Keeps the stored spelling when it resolves to the same place as the given path, so that saving
  // an unchanged path does not rewrite it in another form. An empty or different entry gives way
  // to the path.
  const QString stored = ReadStringU(section, key, QString());
  return !stored.isEmpty() && PortApp(stored) == PortApp(path) ? stored : path;
}

QString TSettingsStore::getLanguagefile() const {
  // The user's choice comes first, then the machine's setting, then the default file; an empty
  // value counts as not set at each step.
  QString r = ReadStringU(QStringLiteral("Options"), QStringLiteral("Language"), QString());
  if (r.isEmpty())
    r = ReadStringM(QStringLiteral("Pascal"), QStringLiteral("Language"), QString());
  if (r.isEmpty())
    r = GetDefaultLanguageFile();
  return PortApp(r);
}
