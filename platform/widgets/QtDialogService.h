#pragma once
// The dialog service on Qt's standard dialogs, with the class library's German button texts
// (replaceable through SetDialogText). Installed by the GUI at start.
#include "platform/Dialogs.h"

class QtDialogService : public IDialogService {
public:
  int MessageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons, TMsgDlgBtn defaultButton,
                 QObject *parent) override;
  int ChooseButton(const QString &title, const QString &text, const QStringList &buttons, int defaultIndex,
                   TMsgDlgType type, QObject *parent) override;
  bool InputQuery(const QString &title, const QString &prompt, QString &value, QObject *parent) override;
  FileDialogResult OpenFile(const FileDialogRequest &request) override;
  FileDialogResult SaveFile(const FileDialogRequest &request) override;
  QString SelectFolder(const QString &title, const QString &initialDir, QObject *parent) override;

  // "Pascal (*.pas)|*.pas;*.pp|Alle|*.*" as Qt's name filters: "Pascal (*.pas *.pp)", "Alle (*)".
  static QStringList NameFilters(const QString &filter);
  // The text with places where a message box may break a long path or word: after each "/"
  // and at least every 40 characters (zero-width spaces), so nothing is cut at the box's edge.
  static QString Wrappable(const QString &text);
};
