#pragma once
// The importer base and the registry of importer classes, one per kind of file.
#include "kivmodel/Model/TIntegrator.h"
#include "platform/StringList.h"
#include <QList>
#include <functional>
#include <memory>

class TCodeProvider;
class TObjectModel;

class TImportIntegrator : public TIntegrator {
public:
  // Takes over aCodeProvider.
  TImportIntegrator(TObjectModel *om, TCodeProvider *aCodeProvider);
  ~TImportIntegrator() override;

  virtual void ImportOneFile(const QString &FileName, bool withoutNeedSource) = 0;
  // A file imported that the model has read already, as the class an earlier file needed: the
  // classes it holds are shown now, where the importer reads such files hidden.
  virtual void ShowReadFile(const QString &FileName, bool withoutNeedSource) {
    (void)FileName;
    (void)withoutNeedSource;
  }

  void BuildModelFrom(const QString &FileName, bool ResetModel = true, bool Lock = true,
                      bool withoutNeedSource = false);
  // Rebuilds the model from the files (at least one) under one lock.
  void BuildModelFrom(const QStringList &FileNames, bool withoutNeedSource = false);
  void AddFileToModel(const QString &Filename);
  void AddClasspath(const QString &Classpath, const QString &Pathname);

  TCodeProvider *CodeProvider() const { return FCodeProvider; }
  StringList FilesRead; // every file read or handed to a parser; sorted, duplicates ignored

private:
  TCodeProvider *FCodeProvider;
};

// A class reference of an integrator: its name, the kinds it is (itself and its bases), its file
// extensions (name=value pairs ".ext"=description; the caller frees the list), and a constructor.
struct TIntegratorClass {
  QString Name;
  QStringList Kinds; // e.g. "TDelphiImporter", "TImportIntegrator", "TIntegrator"
  std::function<StringList *()> GetFileExtensions;
  std::function<TImportIntegrator *(TObjectModel *om, TCodeProvider *provider)> Create;
  bool InheritsFrom(const QString &kind) const { return Kinds.contains(kind); }
};

class TIntegrators {
public:
  void Register(const TIntegratorClass &T) { List.append(T); }
  // Every registered class that is Kind or derives from it, in registration order.
  QList<TIntegratorClass> Get(const QString &Kind) const;
  // The first importer that reads the file's lower-case extension, or nullptr.
  const TIntegratorClass *ImporterFor(const QString &FileName) const;
  QList<TIntegratorClass> List;
};

TIntegrators &IntegratorRegistry();

// Error texts of imports: an error box or a plain message box, shown on the GUI thread (queued
// when called from another thread), so a background parse never opens a window itself.
void ImportErrorMsg(const QString &text);
void ImportShowMessage(const QString &text);

// A parse error of a file's text, in an error box or a plain message box: shown once for that
// text, so that reading it again unchanged (the diagram refreshed, the configuration confirmed,
// the language switched) shows nothing, and a changed text with an error shows it again.
void ImportParseError(const QString &file, const QByteArray &source, const QString &text, bool errorBox);
// The file's text was read without an error: its next error is shown.
void ImportParsedCleanly(const QString &file);

// While one lives (on the GUI thread), import messages wait, and the last one to end shows them:
// a start shows them over its painted window instead of before it.
class THeldImportMessages {
public:
  THeldImportMessages();
  ~THeldImportMessages();
  THeldImportMessages(const THeldImportMessages &) = delete;
  THeldImportMessages &operator=(const THeldImportMessages &) = delete;
};

// While one lives (on the GUI thread), each import message is shown once: a command that reads
// the same files twice, as a new diagram that is saved and read back, reports their errors once.
class TImportMessagesOnce {
public:
  TImportMessagesOnce();
  ~TImportMessagesOnce();
  TImportMessagesOnce(const TImportMessagesOnce &) = delete;
  TImportMessagesOnce &operator=(const TImportMessagesOnce &) = delete;
};
