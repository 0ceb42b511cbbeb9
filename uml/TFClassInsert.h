#pragma once
// Finds the file that holds a class a diagram names, so that the UML window can add the class:
// a Pascal file beside the diagram's files or in the class cache, or for a class of the
// platform's library its source or class file taken out of the JDK's archives into the cache.
// A hidden object; nothing of it is ever shown.
#include <QString>
#include <QWidget>
#include <memory>

class StringList;
class TArZip;

class TFClassInsert : public QWidget {
  Q_OBJECT
public:
  explicit TFClassInsert(QWidget *aOwner = nullptr);
  ~TFClassInsert() override;

  // The path of the file found for the class, or empty. BoxFiles are the files the diagram's
  // model was built from.
  QString OpenOrExtractClass(const StringList &BoxFiles, const QString &aClassname);
  // The cached source or class file of a platform class, taken out of the archives when missing.
  QString ExtractSystemClass(const QString &aClassname);
  // The index of the entry in the JDK source or class archive, or -1.
  int HasSourceInZip(const QString &name);
  int HasClassInJar(const QString &name);

  void SaveWindow();
  void SetLanguage();

  // Where the lookup finds its folders; the configuration's by default.
  QString JDKFolder() const;
  QString JavaCache() const;
  void SetFolders(const QString &jdkFolder, const QString &javaCache);

private:
  TArZip *Archive(std::unique_ptr<TArZip> &handle, const QStringList &candidates);
  std::unique_ptr<TArZip> JavaSrcZip, JavaClassJar;
  QString jdkFolder_, javaCache_;
  bool foldersSet_ = false;
};

// The lookup of the program, made on first use and kept until the end; none before.
TFClassInsert *FClassInsert();
TFClassInsert *ExistingClassInsert();
void SetClassInsertOwner(QWidget *owner);
