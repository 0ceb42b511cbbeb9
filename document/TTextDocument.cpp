#include "document/TTextDocument.h"

#include "config/store/EditorSettings.h"
#include "config/store/Settings.h"
#include "config/store/TSettingsFields.h"
#include "document/TMemoryText.h"
#include "platform/Dialogs.h"
#include "platform/Exception.h"
#include "util/Paths.h"
#include "util/SilentLog.h"

#include <QFileInfo>
#include <QThread>
#include <atomic>

QString TTextDocument::LNGFileModified = QStringLiteral("Datei %s wurde extern geändert. Neu laden?");
QString TTextDocument::LNGNotInANSI =
    QStringLiteral("Der Text enthält Zeichen, die in ANSI nicht gespeichert werden können. Als UTF-8 speichern?");

namespace {

QList<TTextDocument *> &Living() {
  static QList<TTextDocument *> documents;
  return documents;
}

int TabWidth() { return EditorSettings().TabWidth; }

// The room the text takes in UTF-8 at once: a little more than the file's bytes.
qsizetype ExpectedSize(qsizetype bytes) { return bytes + bytes / 8; }

// The lines of whichever store keeps the text when they are asked for: a memory text turns to
// lines only when an operation needs them. A change through them that the store does not tell
// itself is told as one of the whole text.
class TStoreLines : public ITextBuffer {
public:
  TStoreLines(const std::unique_ptr<ITextStore> &store, std::function<void()> changed)
      : store_(store), changed_(std::move(changed)) {}
  int LineCount() const override { return B().LineCount(); }
  QString Line(int index) const override { return B().Line(index); }
  void SetLine(int index, const QString &text) override {
    B().SetLine(index, text);
    Changed();
  }
  void InsertText(int line, int column, const QString &text) override {
    B().InsertText(line, column, text);
    Changed();
  }
  void DeleteLine(int index) override {
    B().DeleteLine(index);
    Changed();
  }
  void ReplaceLines(int first, int count, const QStringList &lines) override {
    B().ReplaceLines(first, count, lines);
    Changed();
  }
  void GetCaret(int &line, int &column) const override { B().GetCaret(line, column); }
  void SetCaret(int line, int column) override { B().SetCaret(line, column); }
  void EnsureCaretVisible() override { B().EnsureCaretVisible(); }
  bool GetSelectionStart(int &line, int &column) const override { return B().GetSelectionStart(line, column); }
  void RemoveSelection() override {
    B().RemoveSelection();
    Changed();
  }
  int TopLine() const override { return B().TopLine(); }
  void SetTopLine(int line) override { B().SetTopLine(line); }
  void BeginUpdate() override { B().BeginUpdate(); }
  void EndUpdate() override { B().EndUpdate(); }
  bool Modified() const override { return B().Modified(); }
  void MarkModified() override { B().MarkModified(); }
  bool SecondFoldCollapsed() const override { return B().SecondFoldCollapsed(); }
  void CollapseSecondFold() override { B().CollapseSecondFold(); }

private:
  ITextBuffer &B() const { return store_->Lines(); }
  void Changed() {
    if (!store_->ReportsChanges())
      changed_();
  }
  const std::unique_ptr<ITextStore> &store_;
  std::function<void()> changed_;
};

} // namespace

// A load off the GUI thread. The thread holds it too: a document that goes away meanwhile lets
// the thread run out and drop what it read.
struct TTextDocument::TLoadJob {
  QString Path;
  int Tab = 0;
  std::unique_ptr<ITextLoader> Loader;
  std::atomic<bool> Abandoned{false};
  std::function<void(const SourceFile::TextFacts &)> BeforeText;
  SourceFile::TextFacts Facts;
  QString Error;
};

TTextDocument::TTextDocument(QObject *parent)
    : TDocument(parent), store_(std::make_unique<TMemoryText>()),
      lines_(std::make_unique<TStoreLines>(store_, [this] { TextReplaced(); })) {
  Encoding = EditorSettings().DefaultEncodingName();
  // A new file gets this platform's line break; a loaded one keeps its own.
  LineBreak = SourceFile::LF;
  ListenToStore();
  Living().append(this);
}

TTextDocument::~TTextDocument() {
  if (job_)
    job_->Abandoned = true;
  Living().removeOne(this);
}

QList<TTextDocument *> TTextDocument::All() { return Living(); }

TTextDocumentEvents &TTextDocument::Events() {
  static TTextDocumentEvents events;
  return events;
}

void TTextDocument::ListenToStore() {
  store_->LinesChanged = [this](int first, int removed, int added) { emit LinesChanged(first, removed, added); };
}

QString TTextDocument::EncodingOfLoaded(const QString &detected, bool ascii) {
  // A text of ASCII alone reads the same in both one-byte encodings: it takes the one new
  // files get, so a character added later is not written as a Windows-1252 byte.
  const QString encoding = SourceFile::EncodingAsString(detected);
  if (ascii && encoding == QLatin1String("ANSI") && EditorSettings().DefaultEncodingName() == QLatin1String("UTF-8"))
    return QStringLiteral("UTF-8");
  return encoding;
}

void TTextDocument::SetEncoding(const QString &choice) {
  Encoding = SourceFile::EncodingAsString(choice);
  const int slash = int(choice.indexOf(u'/'));
  LineBreak = SourceFile::LinebreakAsCtrls(slash >= 0 ? choice.mid(slash + 1) : QString());
  // UTF-16 is always written with its mark, UTF-8 with one only where the choice names it.
  ByteOrderMark =
      Encoding == QLatin1String("UTF-16") ||
      (Encoding == QLatin1String("UTF-8") && choice.left(slash).contains(QLatin1String("BOM"), Qt::CaseInsensitive));
  emit EncodingChanged();
}

QString TTextDocument::EncodingName() const { return SourceFile::EncodingName(Encoding, ByteOrderMark); }

QString TTextDocument::EncodingChoice() const { return EncodingName() + u'/' + LinebreakAsString(); }

QString TTextDocument::LinebreakAsString() const { return SourceFile::LinebreakAsString(LineBreak); }

QString TTextDocument::FileExtension() const { return SourceFile::ExtractFileExt(Pathname).toLower(); }

void TTextDocument::SetStore(std::unique_ptr<ITextStore> store) {
  if (!store)
    store = std::make_unique<TMemoryText>();
  // A load into the old store starts again into the new one.
  std::shared_ptr<TLoadJob> running = std::move(job_);
  if (running)
    running->Abandoned = true;
  const bool changed = store_->Modified();
  ITextStore &old = *store_;
  store->Load(old.Utf8Size(), [&old](const std::function<void(QByteArrayView)> &sink) { old.Utf8Pieces(sink); });
  store_ = std::move(store);
  ListenToStore();
  modified_ = modified_ || changed;
  if (running)
    LoadInBackground(running->Path, running->BeforeText);
}

void TTextDocument::SetText(const QString &text) {
  store_->Load(ExpectedSize(text.size()),
               [&text](const std::function<void(QByteArrayView)> &sink) { SourceFile::Utf8Pieces(text, sink); });
  SetModified(false);
  TextReplaced();
}

bool TTextDocument::Modified() const { return modified_ || store_->Modified(); }

void TTextDocument::SetModified(bool value) {
  const bool before = Modified();
  modified_ = value;
  if (!value)
    store_->SetUnmodified();
  if (Modified() != before)
    emit ModifiedChanged(Modified());
}

void TTextDocument::TakeFacts(const SourceFile::TextFacts &facts, bool fresh) {
  Facts = facts;
  Encoding = EncodingOfLoaded(facts.Encoding, facts.Ascii);
  ByteOrderMark = facts.BOM;
  LineBreak = facts.LineBreak;
  const QString cache = ProgramSettings().Fields().JavaCache;
  ReadOnly = (!cache.isEmpty() && Pathname.startsWith(cache)) || facts.Nul || IsReadOnlyFile(Pathname);
  if (fresh)
    DiskFile.Note(Pathname);
  SetModified(false);
}

void TTextDocument::Fill(const QByteArray &bytes, int tab, const SourceFile::TextFacts &facts) {
  if (store_->KeepFile(bytes, tab, facts.Utf8Size))
    return;
  // The text goes into the store in pieces, never whole as a string.
  store_->Load(qMax(facts.Utf8Size, ExpectedSize(bytes.size())),
               [&](const std::function<void(QByteArrayView)> &sink) { SourceFile::DecodeInPieces(bytes, tab, sink); });
}

void TTextDocument::Load(const QString &path, const std::function<void(const SourceFile::TextFacts &)> &beforeText) {
  LoadBytes(path, SourceFile::ReadFileBytes(path), TabWidth(), beforeText);
}

int TTextDocument::LoadedTabWidth() const { return loadedTabs_ < 0 ? TabWidth() : loadedTabs_; }

void TTextDocument::Load(const QString &path, const QByteArray &bytes, int tabWidth) {
  LoadBytes(path, bytes, tabWidth, {});
}

void TTextDocument::LoadBytes(const QString &path, const QByteArray &bytes, int tab,
                              const std::function<void(const SourceFile::TextFacts &)> &beforeText) {
  // One pass over the bytes for what they hold, before anything changes.
  const SourceFile::TextFacts facts = SourceFile::DecodeInPieces(bytes, tab, {});
  if (beforeText)
    beforeText(facts);
  Fill(bytes, tab, facts);
  loadedTabs_ = tab;
  Pathname = path;
  TakeFacts(facts, true);
  TextReplaced();
  emit Events().FileTaken(this);
}

void TTextDocument::LoadInBackground(const QString &path,
                                     const std::function<void(const SourceFile::TextFacts &)> &beforeText) {
  if (job_)
    job_->Abandoned = true;
  LoadError.clear();
  auto job = std::make_shared<TLoadJob>();
  job->Path = path;
  job->BeforeText = beforeText;
  job->Tab = TabWidth();
  job->Loader = store_->NewLoader(ExpectedSize(QFileInfo(path).size()));
  job_ = job;
  QThread *thread = QThread::create([job, gate = BeforeBackgroundRead] {
    if (gate)
      gate();
    try {
      const QByteArray bytes = SourceFile::ReadFileBytes(job->Path);
      bool room = true;
      job->Facts = SourceFile::DecodeInPieces(bytes, job->Tab, [&](QByteArrayView piece) {
        if (room && !job->Abandoned)
          room = job->Loader->Add(piece);
      });
      if (!room && !job->Abandoned)
        job->Error = QStringLiteral("%1: out of memory").arg(job->Path);
    } catch (const Exception &e) {
      job->Error = e.Message;
    } catch (const std::exception &e) {
      job->Error = QString::fromLocal8Bit(e.what());
    }
    // What was read goes with the last holder of the job: here, when the document is gone.
    if (job->Abandoned)
      job->Loader.reset();
  });
  connect(thread, &QThread::finished, this, [this, job] { FinishLoad(job); });
  connect(thread, &QThread::finished, thread, &QObject::deleteLater);
  thread->start();
}

void TTextDocument::FinishLoad(const std::shared_ptr<TLoadJob> &job) {
  if (job != job_)
    return; // abandoned for a later load
  job_.reset();
  LoadError = job->Error;
  if (LoadError.isEmpty() && job->BeforeText) {
    try {
      job->BeforeText(job->Facts);
    } catch (const Exception &e) {
      LoadError = e.Message;
    }
  }
  if (LoadError.isEmpty()) {
    job->Loader->Finish();
    loadedTabs_ = job->Tab;
    Pathname = job->Path;
    TakeFacts(job->Facts, true);
  }
  job->Loader.reset();
  emit Loaded();
  if (LoadError.isEmpty()) {
    TextReplaced();
    emit Events().FileTaken(this);
  }
}

bool TTextDocument::Reload() {
  try {
    const bool modified = Modified();
    const QByteArray bytes = SourceFile::ReadFileBytes(Pathname);
    const int tab = LoadedTabWidth();
    Fill(bytes, tab, SourceFile::DecodeInPieces(bytes, tab, {}));
    // The encoding, the mark and the line break stay as they were; the text is the file's, so
    // no edit is left to save. Told from the mark before the text came: filling the store may
    // have cleared its own mark already.
    modified_ = false;
    store_->SetUnmodified();
    if (modified)
      emit ModifiedChanged(false);
    TextReplaced();
    return true;
  } catch (const Exception &e) {
    LogExceptionSilent(e, QStringLiteral("TFEditForm.CheckAge: ") + Pathname);
    return false;
  }
}

TReloadHooks TTextDocument::ReloadHooks(QObject *parent, std::function<bool()> reload) {
  TReloadHooks hooks;
  hooks.AlwaysAsk = true;
  hooks.Question = LNGFileModified;
  hooks.Parent = parent;
  hooks.Modified = [this] { return Modified(); };
  // Taken also after a failure: the question comes back only with a further change.
  hooks.Reload = reload ? std::move(reload) : std::function<bool()>([this] {
    Reload();
    return true;
  });
  hooks.KeepAsEdit = [this] { SetModified(true); };
  return hooks;
}

QString TTextDocument::InSourceFolder(const QString &path) {
  if (path.contains(u'/'))
    return path;
  const QString folder = ProgramSettings().Fields().Sourcepath;
  return folder.isEmpty() ? path : WithTrailingDelimiter(folder) + path;
}

TTextDocument::TSaveResult TTextDocument::WriteTo(const QString &path, bool withBackup, QObject *parent) {
  const QString content = store_->Text(); // taken once: a copy of the whole text
  if (!SourceFile::CanEncode(content, Encoding)) {
    // ANSI cannot hold every character of the text: never write "?" in their place.
    if (MessageDlg(LNGNotInANSI, TMsgDlgType::mtConfirmation, mbYes | mbNo, mbYes, parent) != mrYes)
      return TSaveResult::Declined;
    Encoding = QStringLiteral("UTF-8");
  }
  const QString text = SourceFile::ConvertLineBreaks(content, LineBreak);
  const QString encoding =
      Encoding == QLatin1String("ANSI") || Encoding == QLatin1String("UTF-8") ? Encoding : QStringLiteral("UTF-16");
  try {
    SourceFile::WriteFile(path, SourceFile::EncodeMarked(text, encoding, ByteOrderMark), withBackup);
  } catch (const Exception &e) {
    MessageDlg(e.Message, TMsgDlgType::mtError, mbOK, TMsgDlgBtn(0), parent);
    return TSaveResult::Failed;
  }
  return TSaveResult::Written;
}

TTextDocument::TSaveResult TTextDocument::Save(bool withBackup, QObject *parent) {
  if (ReadOnly)
    return TSaveResult::Failed;
  Pathname = InSourceFolder(Pathname);
  const TSaveResult result = WriteTo(Pathname, withBackup, parent);
  if (result == TSaveResult::Written) {
    DiskFile.Note(Pathname);
    SetModified(false);
  }
  return result;
}

TTextDocument::TSaveResult TTextDocument::SaveAs(const QString &path, QObject *parent) {
  const QString cache = ProgramSettings().Fields().JavaCache;
  if (!cache.isEmpty() && path.startsWith(cache) && ReadOnly)
    return TSaveResult::Failed;
  // The document takes the new name only once the file is written: a failed write keeps its old
  // name and modified mark. The old file is never touched.
  const QString target = InSourceFolder(path);
  const TSaveResult result = WriteTo(target, false, parent);
  if (result == TSaveResult::Written) {
    Pathname = target;
    ReadOnly = false;
    DiskFile.Note(Pathname);
    SetModified(false);
    emit Events().FileTaken(this);
  }
  return result;
}
