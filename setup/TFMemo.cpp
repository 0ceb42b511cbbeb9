/*
 * Shows the log that TFSetup writes during installation and uninstallation, and on closing acts on
 * the Installation code and ProgramFolder that TFSetup has stored in it by then.
 */
#include "setup/TFMemo.h"

#include "setup/SetupUtils.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFMemo::TFMemo(QWidget *parent) : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName(QStringLiteral("FMemo"));
  setWindowTitle(QStringLiteral("Installation"));
  setFixedSize(560, 380);
  auto *layout = new QVBoxLayout(this);
  MInstallation = new QPlainTextEdit(this);
  MInstallation->setObjectName(QStringLiteral("MInstallation"));
  MInstallation->setReadOnly(true);
  MInstallation->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  layout->addWidget(MInstallation);
  BClose = new QPushButton(QStringLiteral("Schließen"), this);
  BClose->setObjectName(QStringLiteral("BClose"));
  layout->addWidget(BClose, 0, Qt::AlignHCenter);
  connect(BClose, &QPushButton::clicked, this, &TFMemo::BCloseClick);
  Clear();
}

void TFMemo::GibAus(const QString &text) { MInstallation->appendPlainText(text); }

// The header is followed by one empty line. TFSetup::LiesSprachDatei compares the log with exactly
// this text to see whether anything was logged.
void TFMemo::Clear() { MInstallation->setPlainText(Header + QLatin1Char('\n')); }

QStringList TFMemo::Lines() const { return MInstallation->toPlainText().split(QLatin1Char('\n')); }

void TFMemo::BCloseClick() {
  if (Installation == 0)
    vsetup::ExecuteFile(vsetup::IncludeTrailingDelimiter(ProgramFolder) + QStringLiteral("Velmora"), {}, ProgramFolder,
                        vsetup::SW_SHOWNORMAL);
  // Finished goes out before the windows close, and closing the parent takes the setup form along.
  emit Finished(Installation);
  close();
  if (parentWidget())
    parentWidget()->close();
}
