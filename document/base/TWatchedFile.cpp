/*
 * Compares a file's modification time on disk with two remembered times to notice what other
 * programs did to it. Note sets both times alike, while Check moves only the time last told about;
 * so a refused reload is not offered again, yet MayWriteOver still asks before a save. A missing
 * file counts as an invalid time, which makes a deletion one more differing time. Both rules hold
 * only for the path of the last Note and stay silent while CheckAge is off.
 */
#include "document/base/TWatchedFile.h"

#include "config/store/Settings.h"
#include "config/store/TSettingsFields.h"
#include "platform/Dialogs.h"
#include "platform/Exception.h"
#include "util/SilentLog.h"
#include "util/Text.h"

#include <QFileInfo>

QString TWatchedFile::LNGFileChangedOnDisk = QStringLiteral(
    "Die Datei %s wurde außerhalb geändert. Trotzdem speichern? \"Ja\" überschreibt die Änderungen der Datei.");
QString TWatchedFile::LNGFileDeletedOnDisk =
    QStringLiteral("Die Datei %s wurde außerhalb gelöscht oder umbenannt. Neu speichern?");
QString TWatchedFile::LNGReloadChanged = QStringLiteral("Die Datei %s wurde außerhalb geändert. Neu laden?");
QString TWatchedFile::LNGReloadLosesEdits =
    QStringLiteral("\"Ja\" verwirft die ungespeicherten Änderungen in diesem Fenster.");
QString TWatchedFile::LNGCloseLosesEdits =
    QStringLiteral("\"Nein\" verwirft die Änderungen in diesem Fenster, \"Abbrechen\" lässt es offen.");
QString TWatchedFile::LNGFileDeletedKept =
    QStringLiteral("Die Datei %s wurde außerhalb gelöscht oder umbenannt. Das Fenster behält seinen Inhalt als "
                   "ungespeicherte Änderung; Speichern schreibt die Datei neu.");

namespace {

// Makes a new QFileInfo for each call, because one object keeps the file data it has read and
// would miss a later change.
QDateTime FileTime(const QString &path) {
  const QFileInfo info(path);
  return info.exists() ? info.lastModified() : QDateTime();
}

bool Watching() { return ProgramSettings().Fields().CheckAge; }

QString WithPath(QString text, const QString &path) { return text.replace(QLatin1String("%s"), path); }

} // namespace

void TWatchedFile::Note(const QString &path) {
  age_ = FileTime(path);
  seen_ = age_;
  path_ = path;
}

bool TWatchedFile::HasNews(const QString &path) const {
  if (!Watching() || !Known(path))
    return false;
  const QDateTime now = FileTime(path);
  // Noted at 10:00, changed at 10:05 and told: seen_ is 10:05 and there is no news. A write at
  // 10:07 differs from both times and is news again.
  return now != age_ && now != seen_;
}

bool TWatchedFile::Check(const QString &path, const TReloadHooks &hooks) {
  if (!HasNews(path))
    return false;
  const QDateTime now = FileTime(path);
  // Taken before the question, so that a timer tick during it does not ask again.
  seen_ = now;
  if (!now.isValid()) {
    MessageDlg(WithPath(LNGFileDeletedKept, path), TMsgDlgType::mtWarning, mbOK, TMsgDlgBtn(0), hooks.Parent);
    if (hooks.KeepAsEdit)
      hooks.KeepAsEdit();
    return true;
  }
  const bool modified = hooks.Modified && hooks.Modified();
  QString question = WithPath(hooks.Question.isEmpty() ? LNGReloadChanged : hooks.Question, path);
  if (modified)
    question += u' ' + LNGReloadLosesEdits;
  if ((hooks.AlwaysAsk || modified) &&
      MessageDlg(question, TMsgDlgType::mtConfirmation, mbYes | mbNo, TMsgDlgBtn(0), hooks.Parent) != mrYes)
    return true;
  try {
    // Only a successful reload moves age_. After false or an exception the old time stays, so a
    // later save still asks.
    if (hooks.Reload && hooks.Reload())
      Note(path);
  } catch (const Exception &e) {
    LogExceptionSilent(e, QStringLiteral("CheckAge: ") + path);
    ErrorMsg(e.Message);
  }
  return true;
}

bool TWatchedFile::MayWriteOver(const QString &path, bool closing, QObject *parent,
                                const std::function<void()> &giveUp) const {
  if (!Watching() || !Known(path))
    return true;
  const QDateTime now = FileTime(path);
  // A deletion the file-age check reported: the save is what the user was told to do.
  if (now == age_ || (!now.isValid() && !seen_.isValid()))
    return true;
  QString question = WithPath(now.isValid() ? LNGFileChangedOnDisk : LNGFileDeletedOnDisk, path);
  if (!closing)
    return MessageDlg(question, TMsgDlgType::mtConfirmation, mbYes | mbNo, mbNo, parent) == mrYes;
  // A closing must not hang on the file: No lets it go on without the changes.
  question += u' ' + LNGCloseLosesEdits;
  const int answer = MessageDlg(question, TMsgDlgType::mtConfirmation, mbYes | mbNo | mbCancel, mbCancel, parent);
  if (answer == mrNo && giveUp)
    giveUp();
  // No and Cancel both return false, so the caller does not write; they differ only in giveUp
  // having run.
  return answer == mrYes;
}
