#pragma once
// The main window's file history (the "Neu öffnen" submenu with its store) and the reopening of
// documents from their window records.
#include <QString>
#include <QStringList>

class QAction;
class TFJava;

class TFileHistory {
public:
  explicit TFileHistory(TFJava &Main) : J(Main) {}

  // Opens the document of a window record ("W(...)...%E%path") in its kind, with its state.
  void OpenFileWithState(const QString &s);
  void ReadHistory();
  // The file at the top of the history; while the start opens its files it is stored once at
  // the end (ToWrite).
  void RearrangeFileHistory(const QString &NewFile);
  // The reopen menu's paths into the settings.
  void WriteFileHistory();
  QStringList HistoryFiles() const; // the paths of the reopen menu, most recent first
  // The start changed the history and stores it at its end.
  bool ToWrite = false;

private:
  TFJava &J;
  QAction *NewHistoryItem(const QString &path);
  void DropHistoryItem(QAction *item);
};
