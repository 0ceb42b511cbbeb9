#pragma once
// Shared by the command-line check tools: the dialog service that sends messages of an import to
// standard error and the reading of a list of file names.
#include "platform/Dialogs.h"
#include <QFile>
#include <QStringList>
#include <cstdio>

// Messages of the import go to standard error.
class StderrDialogs : public IDialogService {
public:
  int errors = 0;
  bool silent = false;
  int MessageDlg(const QString &text, TMsgDlgType, TMsgDlgButtons, TMsgDlgBtn, QObject *) override {
    ++errors;
    if (!silent)
      std::fprintf(stderr, "%s\n", qPrintable(text));
    return mrOk;
  }
  int ChooseButton(const QString &, const QString &text, const QStringList &, int, TMsgDlgType, QObject *) override {
    return MessageDlg(text, TMsgDlgType::mtInformation, mbOK, TMsgDlgBtn(0), nullptr), -1;
  }
  bool InputQuery(const QString &, const QString &, QString &, QObject *) override { return false; }
  FileDialogResult OpenFile(const FileDialogRequest &) override { return {}; }
  FileDialogResult SaveFile(const FileDialogRequest &) override { return {}; }
  QString SelectFolder(const QString &, const QString &, QObject *) override { return {}; }
};

// Appends the non-empty lines of a list file; false (with a message) when it cannot be read.
inline bool ReadFileList(const QString &path, QStringList &files) {
  QFile list(path);
  if (!list.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
    return false;
  }
  while (!list.atEnd())
    if (QString line = QString::fromUtf8(list.readLine()).trimmed(); !line.isEmpty())
      files << line;
  return true;
}
