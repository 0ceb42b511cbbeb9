/*
 * Parses one form's Java text on a background thread. The constructor copies path, text and
 * settings on the caller's thread and starts the run, which fills the form's own model and keeps
 * the parser for TakeParser. Form and model are used live, so they must outlast the run;
 * TakeParser takes no lock and belongs after WaitFor.
 */
#include "parsers/TParseThread.h"
#include "kivmodel/Model/TLogicPackage.h"
#include "kivmodel/Model/TObjectModel.h"
#include "parsers/TFileProvider.h"
#include "parsers/TJavaImporter.h"
#include "parsers/TJavaParser.h"

TParseThread::TParseThread(IParseTarget *aForm, bool aAbortable, std::function<void()> OnTerminate)
    : Form(aForm), abortable(aAbortable), FPathname(aForm->ParsePathname()), FText(aForm->ParseText()),
      FNeedsParsing(aForm->NeedsParsing()), FSettings(TJavaSettings::Current()) {
  setObjectName(QStringLiteral("ParseThread"));
  // The queued connection runs OnTerminate on the thread this object belongs to, not on the
  // parsing one.
  if (OnTerminate)
    connect(this, &QThread::finished, this, std::move(OnTerminate), Qt::QueuedConnection);
  // Must stay last: run() reads the members set above.
  start();
}

TParseThread::~TParseThread() {
  SetAbort(true);
  WaitFor();
}

void TParseThread::SetAbort(bool Value) {
  // A thread that isn't abortable ignores the request, so the destructor then waits for the whole
  // parse.
  if (Value && abortable) {
    FAbort = true;
    requestInterruption();
  } else {
    FAbort = false;
  }
}

std::unique_ptr<TJavaParser> TParseThread::TakeParser() { return std::move(FParser); }

void TParseThread::run() {
  FState = 2;
  try {
    if (FPathname.toLower().endsWith(QLatin1String(".java")) && FNeedsParsing) {
      TObjectModel *model = Form->ParseModel();
      model->Clear();
      TJavaImporter importer(model, new TFileProvider(nullptr));
      importer.CodeProvider()->AddSearchPath(FPathname.left(FPathname.lastIndexOf(QLatin1Char('/')) + 1));
      auto parser = std::make_unique<TJavaParser>(true, FSettings);
      parser->NeedPackage = [&importer](QString &n, const QString &p, TSourceStream &s, bool only) {
        importer.NeedPackageHandler(n, p, s, only);
      };
      parser->Thread = this;
      importer.Parser = parser.get();
      try {
        parser->ParseStream(
            TFileProvider::TextStream(TFileProvider::WithCRLF(FText.isEmpty() ? QStringLiteral("null") : FText)),
            model->ModelRoot(), model, FPathname, false, false);
      } catch (const EJavaParserError &e) {
        // Read as far as it can be: parsing the same text again would end at the same place.
        FError = e.Message;
      }
      // The importer ends with this block while the parser lives on in FParser, so the links are
      // cut first.
      importer.Parser = nullptr;
      parser->Thread = nullptr;
      FParser = std::move(parser);
      // After an abort the flag is left alone, so the file remains due for parsing.
      if (!Abort())
        Form->SetNeedsParsing(FSettings.FixImports);
    }
  } catch (const std::exception &e) {
    // The need-parsing flag stays: the editor is parsed again later.
    FError = QString::fromUtf8(e.what());
  } catch (...) {
    FError = QStringLiteral("ParseThread");
  }
  FState.store(3, std::memory_order_release);
  std::lock_guard<std::mutex> lock(FDoneLock);
  FDone = true;
  FDoneSignal.notify_all();
}

void TParseThread::WaitFor() {
  {
    std::unique_lock<std::mutex> lock(FDoneLock);
    FDoneSignal.wait(lock, [this] { return FDone || !isRunning(); });
  }
  // FDone is set while run() is still returning; a QThread must have really ended before it is
  // destroyed.
  wait();
  std::lock_guard<std::mutex> lock(FDoneLock); // orders the thread's last writes before the caller's reads
}
