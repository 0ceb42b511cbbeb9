#pragma once
// The registry the program expects, kept in hive files of our own: one per root (HKCU in the
// user's config folder, HKLM machine-wide). Typed values (string, expandable string, dword,
// binary); key and value names compared without case and stored with their case; "\" nests keys.
// A read never creates a key. HKLM is write-protected when its file cannot be written.
// The environment variable VELMORA_REGISTRY_DIR moves both hives into that folder
// ("HKCU.hive", "HKLM.hive"), for tests.
//
// Each Registry object works on a snapshot loaded at OpenKey; changes are merged into the hive
// file (under a lock, re-read, atomically replaced) at CloseKey or destruction, so `setup` and
// the program can share the files. CloseKey raises ERegistryException when the file cannot be
// written (the changes are then dropped). Writes on a read-only object, a key opened read-only or
// a write-protected hive raise ERegistryException; OpenKey without canCreate still opens an
// existing key there for reading. Of a damaged hive file every line that parses is read; the
// file as it was is copied to "<hive>.corrupt-<time>" and the user is told (UserNotices), and
// the next save drops the lines that did not parse. A file that cannot be read at all reads as
// empty; the first save renames it aside before it writes a new one. Writing a value that is
// already there changes nothing on disk. With write-behind on (SetWriteBehind), CloseKey keeps
// the changes in memory instead, for one save of each hive later.
#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

class StringList;

enum class RootKey { HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE };

enum class TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

class Registry {
public:
  // readOnly: opened for reading only (the class library's KEY_READ access).
  explicit Registry(RootKey root = RootKey::HKEY_CURRENT_USER, bool readOnly = false);
  ~Registry();
  Registry(const Registry &) = delete;
  Registry &operator=(const Registry &) = delete;

  RootKey Root() const;
  void SetRootKey(RootKey root);

  // Opens a key relative to the root ("\Software\Velmora\Options"; a leading "\" is allowed).
  // Without canCreate a missing key gives false. With canCreate, a write-protected hive or a
  // read-only object gives false.
  bool OpenKey(const QString &key, bool canCreate);
  bool OpenKeyReadOnly(const QString &key);
  void CloseKey();                          // writes the changes made since OpenKey
  bool KeyExists(const QString &key) const; // absolute from the root, or relative to the open key
  QString CurrentPath() const;

  bool ValueExists(const QString &name) const;
  TRegDataType GetDataType(const QString &name) const;
  // Readers raise ERegistryException when the value has another type; a missing value gives
  // "" for strings and raises for integers and booleans, as the class library does.
  QString ReadString(const QString &name) const;
  int ReadInteger(const QString &name) const;
  bool ReadBool(const QString &name) const;
  QByteArray ReadBinaryData(const QString &name) const;
  void WriteString(const QString &name, const QString &value);
  void WriteExpandString(const QString &name, const QString &value);
  void WriteInteger(const QString &name, int value);
  void WriteBool(const QString &name, bool value);
  void WriteBinaryData(const QString &name, const QByteArray &data);
  bool DeleteValue(const QString &name);
  bool DeleteKey(const QString &key); // with all subkeys
  void GetKeyNames(StringList &names) const;
  void GetValueNames(StringList &names) const;

  // Write-behind, for the program's session: the changes of every Registry object of the process
  // stay in memory (every object reads them) until FlushWriteBehind merges them into the hive
  // files, each once. notice is called when changes start to wait. Turning it off flushes.
  static void SetWriteBehind(bool on, std::function<void()> notice = {});
  static bool WriteBehind();
  static bool WriteBehindPending();
  // Raises ERegistryException when a hive cannot be written; its changes then stay waiting.
  static void FlushWriteBehind();
  // How many times this process has written a hive file, in all or of one root.
  static int HiveSaves();
  static int HiveSaves(RootKey root);

  // Where the hive file of a root lives.
  static QString HivePath(RootKey root);
  // True when the hive of the root can be written by this process.
  static bool HiveWritable(RootKey root);

private:
  struct Impl;
  std::unique_ptr<Impl> d;
};

#include "platform/Exception.h"
class ERegistryException : public Exception {
public:
  using Exception::Exception;
};
