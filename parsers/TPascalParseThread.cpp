/*
 * Runs a Delphi parser over the copied text, with an importer answering its package requests. The
 * model and parser are built as locals of run, which moves them into the members only if no abort
 * was seen, then sets FDone and signals. Results and error text are plain members, to be read only
 * once the parse has ended.
 */
#include "parsers/TPascalParseThread.h"
#include "kivmodel/Model/TLogicPackage.h"
#include "kivmodel/Model/TObjectModel.h"
#include "parsers/TDelphiImporter.h"
#include "parsers/TDelphiParser.h"
#include "parsers/TFileProvider.h"

TPascalParseThread::TPascalParseThread(const QString &Pathname, const QString &Text, std::function<void()> OnTerminate)
    : FPathname(Pathname), FText(Text) {
  setObjectName(QStringLiteral("PascalParseThread"));
  if (OnTerminate)
    connect(this, &QThread::finished, this, std::move(OnTerminate), Qt::QueuedConnection);
  // Last, so the finished signal is connected before the thread can end.
  start();
}

TPascalParseThread::~TPascalParseThread() {
  SetAbort();
  WaitFor();
}

std::unique_ptr<TObjectModel> TPascalParseThread::TakeModel() { return std::move(FModel); }

std::unique_ptr<TDelphiParser> TPascalParseThread::TakeParser() { return std::move(FParser); }

void TPascalParseThread::run() {
  auto model = std::make_unique<TObjectModel>();
  auto parser = std::make_unique<TDelphiParser>();
  try {
    TDelphiImporter importer(model.get(), new TFileProvider(nullptr));
    // "/src/Unit1.pas" gives "/src/"; without a slash, lastIndexOf's -1 makes the length 0 and the
    // path empty.
    importer.CodeProvider()->AddSearchPath(FPathname.left(FPathname.lastIndexOf(QLatin1Char('/')) + 1));
    parser->NeedPackage = [&importer](QString &name, const QString &package, TSourceStream &s, bool onlyLookUp) {
      importer.NeedPackageHandler(name, package, s, onlyLookUp);
    };
    parser->AbortFlag = &FAbort;
    try {
      parser->ParseStream(
          TFileProvider::TextStream(TFileProvider::WithCRLF(FText.isEmpty() ? QStringLiteral("null") : FText)),
          model->ModelRoot(), model.get(), FPathname, false, false);
    } catch (const EDelphiParseAborted &) {
      FAborted = true;
    } catch (const std::exception &e) {
      FError = QString::fromUtf8(e.what());
    }
    parser->NeedPackage = nullptr; // the importer goes now
    // The flag is a member of this thread object, which a taken parser may outlive.
    parser->AbortFlag = nullptr;
  } catch (const std::exception &e) {
    FError = QString::fromUtf8(e.what());
  }
  // An abort set after the parser's last check still discards the finished parse.
  FAborted = FAborted || FAbort.load(std::memory_order_relaxed);
  if (!FAborted) {
    FModel = std::move(model);
    FParser = std::move(parser);
  }
  std::lock_guard<std::mutex> lock(FDoneLock);
  FDone.store(true, std::memory_order_release);
  FDoneSignal.notify_all();
}

void TPascalParseThread::WaitFor() {
  {
    std::unique_lock<std::mutex> lock(FDoneLock);
    FDoneSignal.wait(lock, [this] { return FDone.load() || !isRunning(); });
  }
  // FDone is set before run returns, so the destructor needs this too before members go.
  wait();
  std::lock_guard<std::mutex> lock(FDoneLock); // orders the thread's last writes before the caller's reads
}
