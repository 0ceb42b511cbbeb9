#pragma once
// The settings store: every setting is named by a section, a key and a destination and lives
// either in the registry hives (registry mode) or in the machine INI and the user's INI file
// (INI mode, chosen when a machine INI exists). No widgets: the store is tested headless.
//
// Destinations: 0 machine-wide (M), 1 per-user file path (F), 2 per user (U). Booleans and binary
// values take a "machine" flag, integers are per user only. In INI mode a key present in the
// machine INI wins over the user's own, even with an empty value; without a user INI every
// per-user read gives its default and per-user writes are dropped.
#include "config/store/PortablePaths.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class IniFile;
class StringList;

enum TDestination : int { dMachine = 0, dUserFile = 1, dUser = 2 };

class TSettingsStore {
public:
  TSettingsStore();
  virtual ~TSettingsStore();
  TSettingsStore(const TSettingsStore &) = delete;
  TSettingsStore &operator=(const TSettingsStore &) = delete;

  // --- store fields (public, as the rest of the program reads them) ---
  QString EditorFolder;                    // the program's folder, with trailing "/"
  bool UseRegistry = true;                 // registry mode
  std::unique_ptr<IniFile> MachineIniFile; // in memory; reaches the disk at SaveInis
  // The user INI as last read or written; written through at every write (merged into the file
  // as it is then) and read again when the file changed on disk.
  mutable std::unique_ptr<IniFile> UserIniFile;
  bool PortableApplication = false;
  QString PortAppDrive;         // the volume of the machine INI (see PortablePaths.h)
  QString HomeDir;              // the user's home folder, with trailing "/"
  bool WriteProtection = false; // machine-wide settings cannot be written
  bool FirstStartAfterInstallation = false;
  bool DumpMode = false;
  std::unique_ptr<IniFile> DumpIniFileHKCU, DumpIniFileHKLM, DumpIniFileAllUsers;
  bool LockedPaths = false;
  QString MachineIniPath; // the machine INI chosen (exists only in INI mode)
  QString UserIniPath;    // empty without a user INI

  // --- opening; called in this order by the configuration object's creation ---
  // arguments: the command line without the program name. editorFolder: empty takes the
  // folder of the running program.
  void OpenMachineStore(const QStringList &arguments, const QString &editorFolder = QString());
  void OpenUserStore();
  // Opens both stores for reading only, writing nothing anywhere (no write test, no home folder
  // or user INI created): the start-up reads of the language file and the GUI style.
  void OpenForStartupRead(const QStringList &arguments, const QString &editorFolder = QString());

  // --- strings ---
  QString ReadString(int dest, const QString &section, const QString &key, const QString &def) const;
  QString ReadStringM(const QString &section, const QString &key, const QString &def) const;
  QString ReadStringF(const QString &section, const QString &key, const QString &def) const;
  QString ReadStringU(const QString &section, const QString &key, const QString &def) const;
  void WriteString(int dest, const QString &section, const QString &key, const QString &value);
  void WriteStringM(const QString &section, const QString &key, const QString &value);
  void WriteStringF(const QString &section, const QString &key, const QString &value);
  void WriteStringU(const QString &section, const QString &key, const QString &value);
  // File-path settings: stored in their portable form, machine-wide in INI mode or with locked
  // paths, else per user with the machine-wide value as fall-back for a path that is missing.
  QString ReadStringFile(const QString &section, const QString &key, const QString &def) const;
  void WriteStringFile(const QString &section, const QString &key, const QString &value);

  // --- integers (per user) ---
  int ReadIntegerU(const QString &section, const QString &key, int def) const;
  void WriteIntegerU(const QString &section, const QString &key, int value);

  // --- Booleans ---
  bool ReadBool(bool machine, const QString &section, const QString &key, bool def) const;
  bool ReadBoolM(const QString &section, const QString &key, bool def) const;
  bool ReadBoolU(const QString &section, const QString &key, bool def) const;
  void WriteBool(bool machine, const QString &section, const QString &key, bool value);
  void WriteBoolM(const QString &section, const QString &key, bool value);
  void WriteBoolU(const QString &section, const QString &key, bool value);

  // --- binary data: the bytes are appended to stream; the result is their number ---
  int ReadBinaryStream(bool machine, const QString &section, const QString &key, QByteArray &stream) const;
  int ReadBinaryStreamU(const QString &section, const QString &key, QByteArray &stream) const;
  void WriteBinaryStream(bool machine, const QString &section, const QString &key, const QByteArray &stream);
  void WriteBinaryStreamU(const QString &section, const QString &key, const QByteArray &stream);

  // --- string lists, per user: items joined as "item |item |" in portable form ---
  void SaveStrings(const QString &section, const QString &key, const StringList &values);
  void ReadStrings(const QString &section, const QString &key, StringList &values) const;

  // --- store management ---
  bool getWriteProtection();
  // INI mode: merges this run's machine-wide changes into the machine INI on disk (unless
  // write-protected) and flushes the user INI; registry mode: saves the hives' waiting changes.
  // Raises EFileError (ERegistryException) when a file cannot be written.
  void SaveInis();
  // For the program's session: every write stays in memory (the registry's hives and the user
  // INI alike) until SaveInis, which the program calls where losing them would matter and on a
  // timer; notice is called when a write starts to wait. Off (the default) writes through.
  // Turned on while changes wait, it calls notice at once, so that they are saved as well.
  void SetWriteBehind(bool on, std::function<void()> notice = {});
  // The first start after installation in the registry keeps its writes (the colours written
  // when the store opens, the defaults written by the first read) in memory, so that they reach
  // the hive together; the store's end saves them too. EndFirstStart ends that: with
  // write-behind taken on by the program's session the writes wait for its save; else they are
  // saved now, once; a store that writes through (the INI mode) calls SaveInis. Raises
  // EFileError when that save fails: the writes then go on waiting (reads see them) for the
  // next save or the store's end.
  void EndFirstStart();
  // Keeps the user INI in memory until the outermost EndUserBatch writes it once.
  void BeginUserBatch();
  void EndUserBatch();

  // --- portable paths ---
  QString PortApp(const QString &s) const;
  QString UnPortApp(const QString &s) const;
  TPortablePaths PortablePaths() const;
  QString EditorDrive; // the volume of the program folder

  // --- language file (the one resolver of the program) ---
  // [Options] "Language" per user, else [Pascal] "Language" machine-wide, else the file of the
  // user's language; through PortApp.
  QString getLanguagefile() const;
  QString GetDefaultLanguageFile() const;
  // The per-user value of a path setting when it names the same file as path (so a relative
  // value stays as the user wrote it), else path.
  QString PathAsStored(const QString &section, const QString &key, const QString &path) const;

  // The registry key of a section: "\Software\Velmora\" + section.
  static QString RegistryKey(const QString &section);

protected:
  // Called by OpenUserStore on the first start after installation, once the user's store
  // exists: the editor colours of the moment become the stored colours of the style "Default".
  virtual void WriteFirstStartColors() {}

private:
  IniFile *DumpFileOf(int dest) const;
  bool HasUserIni() const;
  void UserIniChanged(const QString &section, const QString &key);
  void FlushUserIni();
  void MachineIniChanged(const QString &section, const QString &key);
  void chooseMachineIni(const QStringList &arguments, const QString &editorFolder);
  void openUser(bool probe);
  void beginFirstStart();

  QSet<QString> machineChanges_; // "section\x01key" written this run, in lower case
  QSet<QString> userChanges_;    // the same for the user INI, until its next flush
  mutable QString userStamp_;    // size and time of the user INI as last read or written
  int userBatch_ = 0;
  bool writeBehind_ = false;
  bool firstStartBatch_ = false; // write-behind on for the first start alone
  std::function<void()> notice_;
  bool userPending_ = false;
};

// The folder used for the user INI when its own folder cannot take it and as the default
// temporary folder: private to the user (mode 0700), below the user's cache folder.
// The folder the program puts its temporary files in for the configured one: a folder no other
// user can put or change anything in (the configured one itself when it is the user's alone,
// else a private folder inside it), or PrivateTempFolder when the configured one allows none.
QString ProgramTempFolder(const QString &configured);
QString PrivateTempFolder();
