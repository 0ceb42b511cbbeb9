/*
 * Appends exception records to the configured log file and offers the log for mailing. The
 * constructor registers the window as the program's silent log, which is how code elsewhere
 * reaches it. The silent methods first move a worker's call to the GUI thread; the records then go
 * through append(), the one place that writes the file and hands failures to ErrorMsg().
 */
#include "shell/log/TFExceptionStack.h"

#include "config/TFKonfiguration.h"
#include "config/store/Version.h"
#include "platform/DateTime.h"
#include "config/TJavaCommands.h"
#include "platform/Win1252.h"
#include "util/Paths.h"
#include "util/Text.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include <cerrno>

TFExceptionStack *FExceptionStack = nullptr;
const char *const ExceptionReportAddress = "velmora@example.org";

namespace {
const QString CRLF = QStringLiteral("\r\n");
}

TFExceptionStack::TFExceptionStack(QWidget *parent) : QWidget(parent, Qt::Dialog | Qt::WindowSystemMenuHint) {
  setObjectName(QStringLiteral("FExceptionStack"));
  setWindowTitle(QStringLiteral("Exception stack"));
  ExceptionMemo = new QPlainTextEdit(this);
  ExceptionMemo->setObjectName(QStringLiteral("ExceptionMemo"));
  ExceptionMemo->setReadOnly(true);
  ExceptionMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
  ExceptionMemo->setFont(QFont(QStringLiteral("Courier New")));
  BSend = new QPushButton(QStringLiteral("Senden"), this);
  BSend->setObjectName(QStringLiteral("BSend"));
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BSend);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(ExceptionMemo);
  layout->addLayout(buttons);
  connect(BSend, &QPushButton::clicked, this, &TFExceptionStack::BSendClick);
  FExceptionStack = this;
  SetSilentLog(this);
  SetLanguage();
  if (FKonfiguration)
    FKonfiguration->SetVistaFonts(this);
}

// Each pointer is cleared only while it still names this window, so a later instance that took
// over stays registered.
TFExceptionStack::~TFExceptionStack() {
  if (GetSilentLog() == this)
    SetSilentLog(nullptr);
  if (FExceptionStack == this)
    FExceptionStack = nullptr;
}

void TFExceptionStack::SetLanguage() {
  if (FKonfiguration)
    FKonfiguration->SetLanguageInForm(QStringLiteral("Exceptionstack"), this);
}

QString TFExceptionStack::HeaderLine() {
  return FormatDateTime(QStringLiteral("ddddd h:n:s.zzz"), QDateTime::currentDateTime()) + QLatin1Char(' ') +
         GetComputerName() + QStringLiteral(" Version: ") + QString::fromLatin1(VelmoraVersion);
}

// Does nothing unless the configuration marks the log file as usable. The owner-only permissions
// count when open() creates the file, not for an existing one. The flush is part of the check:
// write() may only fill the buffer, and a full disk then shows when it is emptied.
void TFExceptionStack::append(const QStringList &lines) {
  if (!FKonfiguration || !FKonfiguration->LogfileExceptionsOK)
    return;
  QFile f(FKonfiguration->LogfileExceptions);
  QString text;
  for (const QString &l : lines)
    text += l + CRLF;
  // a file made read-only counts as such even for root, who could still open it
  if (IsReadOnlyFile(f.fileName())) {
    ErrorMsg(qt_error_string(EACCES) + QStringLiteral(": ") + f.fileName());
    return;
  }
  // The log holds paths of the user's files: a new one is the user's alone.
  if (!f.open(QIODevice::WriteOnly | QIODevice::Append, QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
      f.write(Win1252::Encode(text)) < 0 || !f.flush())
    ErrorMsg(f.errorString());
}

// The log window's text as its lines give it: every line followed by CR LF.
static QString memoText(const QPlainTextEdit *memo) {
  QString text;
  // Splitting an empty string yields one empty part, so an empty memo still gives one CR LF; two
  // lines a and b give a CR LF b CR LF.
  for (const QString &l : memo->toPlainText().split(QLatin1Char('\n')))
    text += l + CRLF;
  return text;
}

// A worker's call returns before anything is written. The lambda copies both strings because it
// runs later, and it is dropped if the window is destroyed first. The time in the header is
// therefore that of the writing on the GUI thread.
void TFExceptionStack::LogExceptionSilent(const QString &message, const QString &place) {
  if (QThread::currentThread() != thread()) {
    // workers log too; the window and the file belong to the GUI thread
    QMetaObject::invokeMethod(
        this, [this, message, place] { LogExceptionSilent(message, place); }, Qt::QueuedConnection);
    return;
  }
  ExceptionMemo->clear();
  const QString memo = memoText(ExceptionMemo);
  append({HeaderLine(), QStringLiteral(">>> Log silent Exception: ") + place, QStringLiteral("E.Message: ") + message,
          QStringLiteral("Memo: ") + memo});
}

void TFExceptionStack::LogSilent(const QString &text) {
  if (QThread::currentThread() != thread()) {
    QMetaObject::invokeMethod(
        this, [this, text] { LogSilent(text); }, Qt::QueuedConnection);
    return;
  }
  append({HeaderLine(), QStringLiteral(">>> LogSilent: ") + text});
}

// Reads the memo widget directly and does not switch threads, so it must be called on the GUI
// thread.
void TFExceptionStack::LogException(const QString &message) {
  append({HeaderLine(), QStringLiteral("Log Exception: "), message, memoText(ExceptionMemo)});
}

void TFExceptionStack::BSendClick() {
  try {
    QString text;
    // Without a configuration the name is empty, exists() is false and the memo's text is used
    // instead.
    QFile f(FKonfiguration ? FKonfiguration->LogfileExceptions : QString());
    if (f.exists() && f.open(QIODevice::ReadOnly))
      text = Win1252::Decode(f.read(16 * 1024 * 1024));
    else
      text = ExceptionMemo->toPlainText();
    text += CRLF + CRLF;
    // Calling an empty std::function throws, and the catch below would then skip both the
    // clipboard and the mail.
    if (SettingsDump)
      text += SettingsDump();
    // The log travels by clipboard; the mail's body only asks the user to paste it.
    QApplication::clipboard()->setText(text);
    Commands().ShellExecuteFile(QStringLiteral("mailto:") + QString::fromLatin1(ExceptionReportAddress) +
                                    QStringLiteral("?subject=Velmora Exception&body=%0D%0AInsert Message with Ctrl-V"),
                                QString(), QString(), 1);
  } catch (...) {
  }
}
