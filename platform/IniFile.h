#pragma once
// INI files as the class library's in-memory INI file keeps them: sections and keys compared
// without case, values raw (no list splitting, no escaping), the first of two equal keys wins,
// file order and unknown lines (comments) kept. Reads UTF-8 (with or without BOM), UTF-16 with
// BOM and, for bytes that are not valid UTF-8, Windows-1252; writes UTF-8, atomically.
#include <QFileDevice>
#include <QString>
#include <memory>

class StringList;

class IniFile {
public:
  // Reads the file when it exists; a missing file is an empty INI. Raises EFileError for a file
  // that exists but cannot be read or exceeds the size limit.
  explicit IniFile(const QString &fileName);
  ~IniFile();
  IniFile(const IniFile &) = delete;
  IniFile &operator=(const IniFile &) = delete;

  QString FileName() const;

  QString ReadString(const QString &section, const QString &key, const QString &def) const;
  void WriteString(const QString &section, const QString &key, const QString &value);
  // The value as a decimal or "$"/"0x" hexadecimal integer; the default when absent or no number.
  // Written names and values keep to one line: a line break in them becomes a blank.
  int ReadInteger(const QString &section, const QString &key, int def) const;
  void WriteInteger(const QString &section, const QString &key, int value);
  // Integer semantics: "0" is false, any other number true; the words "True" and "False" in any
  // case count too; other text gives the default.
  bool ReadBool(const QString &section, const QString &key, bool def) const;
  void WriteBool(const QString &section, const QString &key, bool value); // "1" / "0"
  double ReadFloat(const QString &section, const QString &key, double def) const;
  void WriteFloat(const QString &section, const QString &key, double value);

  bool SectionExists(const QString &section) const;
  bool ValueExists(const QString &section, const QString &key) const;
  void ReadSection(const QString &section, StringList &keys) const;         // key names in file order
  void ReadSections(StringList &sections) const;                            // section names in file order
  void ReadSectionValues(const QString &section, StringList &values) const; // "key=value" lines
  void EraseSection(const QString &section);
  void DeleteKey(const QString &section, const QString &key);
  void Clear();

  // The whole file as text, and replacing it from text (as the file would be read).
  QString ToText() const;
  void SetText(const QString &text);
  // Replacing it from the bytes of a file, decoded as a file read is.
  void SetBytes(const QByteArray &bytes);

  // Writing: UTF-8; a byte-order mark and CR LF only when asked for or when the file read had them.
  void SetWriteBOM(bool bom);
  void SetLineBreak(const QString &lineBreak);
  // The permissions a new file gets (an existing one keeps its own); the umask's when not set.
  // Files that hold the user's history or paths are the user's alone.
  void SetNewFilePermissions(QFileDevice::Permissions permissions);

  // Writes the file through a sibling temporary file renamed over it; raises EFileError on failure
  // and leaves the old file in place.
  void UpdateFile();
  bool Modified() const;

private:
  struct Impl;
  std::unique_ptr<Impl> d;
};
