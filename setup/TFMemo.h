#pragma once
// The installation log window: collects what installation and uninstallation report; closing it
// with its button starts the installed program (after a clean installation) and ends setup.
#include <QWidget>

class QPlainTextEdit;
class QPushButton;

class TFMemo : public QWidget {
  Q_OBJECT
public:
  explicit TFMemo(QWidget *parent = nullptr);
  QPlainTextEdit *MInstallation;
  QPushButton *BClose;
  // What closing does: 0 start the installed program, 1 finish the uninstallation, 2 nothing.
  int Installation = 2;
  // The folder of the installation the program is started from.
  QString ProgramFolder;

  // The log's first line, in setup's language.
  QString Header = QStringLiteral("Velmora Installation");

  void GibAus(const QString &text);
  void Clear(); // back to the two first lines
  QStringList Lines() const;

signals:
  void Finished(int installation);

public slots:
  void BCloseClick();
};
