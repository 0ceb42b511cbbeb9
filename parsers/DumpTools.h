#pragma once
// Shared by the command-line check tools: the dialog service that sends messages of an import to
// standard error, the reading of a list of file names, and the heap of a tool that builds one
// large model.
#include "platform/Dialogs.h"
#include <QFile>
#include <QStringList>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

// Lays the heap out in 2 MB pages where the system offers them, before anything else is
// allocated: a model of some tens of megabytes then comes in a few dozen large pages instead of
// thousands of small ones, each of which costs a fault. The heap grows by a room of 64 MB at
// once, and what is freed stays with the process until it ends.
inline void UseLargePagesForTheHeap() {
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)
  constexpr std::size_t huge = std::size_t(2) << 20, room = std::size_t(64) << 20;
  mallopt(M_MMAP_THRESHOLD, int(room / 2)); // buffers of files stay on the heap as well
  mallopt(M_TRIM_THRESHOLD, int(4 * room));
  mallopt(M_TOP_PAD, int(room));
  void *probe = std::malloc(huge / 2); // makes the heap grow by the room now
  const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0));
  const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(probe) + huge - 1) & ~std::uintptr_t(huge - 1);
  if (probe && end > begin)
    madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
  std::free(probe);
#endif
}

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
  int ChooseButton(const QString &, const QString &text, const QStringList &, int, TMsgDlgType,
                   QObject *) override {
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
