#pragma once
// The program's start, from its entry to the message loop, and its end: the single forms in
// their order, each made once and freed once. The entry runs it; so do tests that start the
// program as a user does.
#include <QStringList>

class TFJava;
class TDMImages;
class TFObjectGenerator;

class TProgramStart {
public:
  // The class library's texts and the style, the main window with the files named to it, the
  // images, the configuration (its program folder the installation's unless given) and the
  // single forms, Init. The deferred start is the main window's timer's.
  TProgramStart(const QStringList &arguments, const QStringList &files, const QStringList &unnamedFiles,
                const QString &programFolder = QString());
  // The main window and the forms, in the order that lets none call into one already freed.
  ~TProgramStart();
  TProgramStart(const TProgramStart &) = delete;
  TProgramStart &operator=(const TProgramStart &) = delete;

  TFJava *Java = nullptr;

private:
  TDMImages *images_ = nullptr;
  TFObjectGenerator *objectGenerator_ = nullptr;
};
