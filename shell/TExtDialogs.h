#pragma once
// The file dialogs of the program: the open and save dialogs, optionally with a panel holding an
// encoding list below the standard controls (the source editor's Save As). They run through the
// dialog service, so tests answer them like every other dialog.
#include <QString>
#include <QStringList>

class QWidget;
struct FileDialogRequest;
struct FileDialogResult;

class TExtOpenDialog {
public:
  explicit TExtOpenDialog(QWidget *owner = nullptr);
  // With an encoding ("UTF-8/Dos"), the dialog shows the encoding panel labelled
  // EncodingAsText and preset with it; an empty encoding gives the plain dialog.
  TExtOpenDialog(QWidget *owner, const QString &aCodierung, const QString &EncodingAsText);
  virtual ~TExtOpenDialog() = default;

  // The entries of the encoding list: encoding, "/", line-break style; "UTF-8 BOM" is UTF-8
  // written with its byte-order mark.
  static const QStringList &Encodings();

  // The encoding chosen; after the dialog closed, the list's text whether the user confirmed or
  // not (empty when the preset was none of the entries and nothing was chosen).
  QString Codierung;
  QString Title, InitialDir, FileName, Filter, DefaultExt;
  int FilterIndex = 1;
  bool MultiSelect = false;
  QStringList Files; // the chosen files after a confirmed dialog

  // Runs the dialog; true when the user confirmed.
  virtual bool Execute();

protected:
  FileDialogRequest Request() const;
  bool TakeResult(const FileDialogResult &r);

private:
  QWidget *owner_;
  bool withPanel_ = false;
  QString encodingLabel_;
};

class TExtSaveDialog : public TExtOpenDialog {
public:
  using TExtOpenDialog::TExtOpenDialog;
  bool Execute() override;
};
