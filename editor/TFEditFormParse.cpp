// The source editor's parse of its Pascal text, the outline built from the model, and the
// questions other windows ask of that model.
#include "document/IDocumentHost.h"
#include "document/IStructureWindow.h"
#include "document/TOpenDocuments.h"
#include "editor/TFEditForm.h"
#include "editor/TFObjectGenerator.h"

#include "config/store/Settings.h"
#include "config/store/TSettingsFields.h"
#include "kivmodel/Model/TAttribute.h"
#include "kivmodel/Model/TClass.h"
#include "kivmodel/Model/TInterface.h"
#include "kivmodel/Model/TLogicPackage.h"
#include "kivmodel/Model/TObjectModel.h"
#include "kivmodel/Model/TOperation.h"
#include "parsers/TDelphiImporter.h"
#include "parsers/TDelphiParser.h"
#include "parsers/TFileProvider.h"
#include "parsers/TJavaParser.h"
#include "parsers/TParseThread.h"
#include "parsers/TPascalParseThread.h"
#include "platform/StringList.h"
#include "util/SilentLog.h"

#include <QFileInfo>
#include <QTreeWidget>

namespace {

// The short name's nesting depth: "Outer.Inner" lies one level below Outer.
int Depth(const QString &shortName) { return int(shortName.count(u'$') + shortName.count(u'.')); }

QTreeWidgetItem *NewNode(const QString &text, int line, int image, bool hasChildren) {
  auto *node = new QTreeWidgetItem(QStringList(text));
  node->setData(0, Outline::LineRole, line);
  node->setData(0, Outline::ImageRole, image);
  node->setChildIndicatorPolicy(hasChildren ? QTreeWidgetItem::ShowIndicator : QTreeWidgetItem::DontShowIndicator);
  return node;
}

} // namespace

void TFEditForm::InstallEditorTexts() { OpenDocuments::InstallForParsers(); }

QString TFEditForm::Einrueck() const {
  if (FObjectGenerator)
    return FObjectGenerator->Einrueck;
  return QString(EditorSettings().Indent, u' ');
}

// ---------------------------------------------------------------- parsing

void TFEditForm::setNeedsParsing(bool value) {
  if (value == FNeedsParsing)
    return;
  FNeedsParsing = value && !(Editor && Editor->LockBuildStructure);
}

void TFEditForm::ParseSourceCode(bool hasChanged) {
  // A parse on its own thread covers the text it was given: with a changed text it is stale.
  FinishPascalParse(hasChanged);
  setNeedsParsing(hasChanged || FNeedsParsing);
  if (!isPascal() || !FNeedsParsing)
    return;
  parseLater_ = false;
  Model->Clear();
  try {
    TDelphiImporter importer(Model, new TFileProvider(nullptr));
    TSourceStream stream = importer.CodeProvider()->LoadStream(Pathname, this);
    if (stream) {
      FreeAndNilObj(Parser);
      Parser = new TDelphiParser();
      Parser->NeedPackage = [&importer](QString &name, const QString &package, TSourceStream &s, bool onlyLookUp) {
        importer.NeedPackageHandler(name, package, s, onlyLookUp);
      };
      Parser->ParseStream(std::move(stream), Model->ModelRoot(), Model, Pathname, false, false);
    }
  } catch (const Exception &e) {
    // Half-typed code does not parse: the model keeps what was read, the parse stays due.
    LogExceptionSilent(e, QStringLiteral("TFEditForm.ParseSourceCode: ") + Pathname);
    return;
  }
  FNeedsParsing = false;
  CreateTVFileStructure();
}

void TFEditForm::ParseSourceCodeInBackground(bool hasChanged) {
  FinishPascalParse(true);
  setNeedsParsing(hasChanged || FNeedsParsing);
  if (!isPascal() || !FNeedsParsing)
    return;
  parseLater_ = false;
  // The parse covers the text as it is now; a change from here on makes a parse due again.
  FNeedsParsing = false;
  PascalParse = new TPascalParseThread(Pathname, ParseText(), [this] { FinishPascalParse(false); });
}

void TFEditForm::FinishPascalParse(bool discard) {
  if (!PascalParse)
    return;
  std::unique_ptr<TPascalParseThread> parse(PascalParse);
  PascalParse = nullptr;
  if (discard)
    parse->SetAbort();
  parse->WaitFor();
  if (discard || parse->Aborted()) {
    FNeedsParsing = isPascal();
    return;
  }
  std::unique_ptr<TObjectModel> model = parse->TakeModel();
  std::unique_ptr<TDelphiParser> parser = parse->TakeParser();
  if (!model || !parser)
    return;
  TObjectModel *old = Model;
  Model = model.release();
  SetLineModel(Model);
  delete old;
  FreeAndNilObj(Parser);
  Parser = parser.release();
  if (const QString error = parse->ErrorText(); !error.isEmpty()) {
    // As with a parse on this thread: the model keeps what was read, the parse stays due.
    LogExceptionSilent(error, QStringLiteral("TFEditForm.ParseSourceCode: ") + Pathname);
    FNeedsParsing = true;
    return;
  }
  // Also when the text changed meanwhile: nothing parses it again before it is asked for, and
  // the outline of the text as it was stands closer than none.
  CreateTVFileStructure();
}

// ---------------------------------------------------------------- the background parse

QString TFEditForm::ParseText() const { return Document->Text(); }

void TFEditForm::StopParseThread(bool wait) {
  if (!ParseThread)
    return;
  if (ParseThread->Alive())
    ParseThread->SetAbort(true);
  if (!wait)
    return;
  ParseThread->WaitFor();
  delete ParseThread;
  ParseThread = nullptr;
}

void TFEditForm::ParseSourcecodeWithThread(bool hasChanged) {
  setNeedsParsing(hasChanged || FNeedsParsing);
  // One thread at a time: the old one has ended before the model is handed to a new one.
  StopParseThread(true);
  if (FNeedsParsing)
    ParseThread = new TParseThread(this, true, [this] { TerminateThread(); });
}

void TFEditForm::TerminateThread() {
  if (!ParseThread || ParseThread->Alive())
    return;
  ParseThread->WaitFor();
  if (auto parser = ParseThread->TakeParser())
    JavaParser = std::move(parser);
  if (const QString error = ParseThread->ErrorText(); !error.isEmpty())
    LogExceptionSilent(error, QStringLiteral("TFEditForm.TerminateThread: ") + Pathname);
  // The flag asks for one more parse only; the thread read it from its own copy.
  ProgramSettings().Fields().FixImports = false;
  // Also when the text changed meanwhile: nothing parses it again before it is asked for, and
  // the outline of the text as it was stands closer than none.
  CreateTVFileStructure();
}

bool TFEditForm::IdleParseWaiting() const {
  return isJava() && (FNeedsParsing || (ParseThread && ParseThread->State() == 3));
}

void TFEditForm::IdleParse() {
  if (!isJava())
    return;
  if (FNeedsParsing) {
    // A thread that is still to run or running keeps going; an ended one makes way for a new one.
    if (!ParseThread || !ParseThread->Alive())
      ParseSourcecodeWithThread(false);
  } else if (ParseThread && ParseThread->State() == 3) {
    ParseThread->WaitFor();
    CreateTVFileStructure();
    ParseThread->SetState(0);
  }
}

// ---------------------------------------------------------------- the outline

void TFEditForm::CreateTVFileStructure() {
  if (!isPascal())
    return;
  // The outline belongs to the file's model, which a window whose view is still to be made has
  // too.
  MakeOutline();
  TVFileStructure->setUpdatesEnabled(false);
  TVFileStructure->clear();
  try {
    IModelIteratorPtr classifiers = Model->ModelRoot()->GetAllClassifiers();
    QTreeWidgetItem *previous = nullptr;
    int previousDepth = 0;
    while (classifiers->HasNext()) {
      auto *c = static_cast<TClassifier *>(classifiers->Next());
      if (c->Pathname != Pathname || c->Name().endsWith(QLatin1String("[]")))
        continue;
      const QString shortName = c->ShortName();
      const int depth = Depth(shortName);
      const qsizetype cut = qMax(shortName.lastIndexOf(u'$'), shortName.lastIndexOf(u'.'));
      const bool isClass = c->InheritsFrom(ClassOf<TClass>());
      QTreeWidgetItem *node =
          NewNode(shortName.mid(cut + 1), c->LineS(), isClass ? Outline::ImageClass : Outline::ImageInterface, true);
      QTreeWidgetItem *parent = nullptr;
      if (depth > 0 && depth > previousDepth) {
        parent = previous;
      } else if (depth > 0) {
        parent = previous;
        for (int level = previousDepth; level >= depth && parent; --level)
          parent = parent->parent();
      }
      if (parent)
        parent->addChild(node);
      else
        TVFileStructure->addTopLevelItem(node);
      IModelIteratorPtr attributes = c->GetAttributes();
      while (attributes->HasNext()) {
        auto *a = static_cast<TAttribute *>(attributes->Next());
        node->addChild(NewNode(a->toShortString(), a->LineS(), Outline::ImageAttribute + int(a->Visibility()), false));
      }
      IModelIteratorPtr operations = c->GetOperations();
      while (operations->HasNext()) {
        auto *o = static_cast<TOperation *>(operations->Next());
        const int image = o->OperationType() == otConstructor ? Outline::ImageConstructor
                                                              : Outline::ImageOperation + int(o->Visibility());
        node->addChild(NewNode(o->toShortString(), o->ImplementationStartLine(), image, false));
      }
      previous = node;
      previousDepth = depth;
    }
  } catch (const std::exception &e) {
    LogExceptionSilent(QString::fromUtf8(e.what()), QStringLiteral("TFEditForm.CreateTVFileStructure"));
  }
  TVFileStructure->setUpdatesEnabled(true);
  // The structure window shows the outline of the active document only: a parse that ends
  // behind another document leaves that one's outline standing; Enter hands this one over.
  if (StructureWindow() && InFront())
    StructureWindow()->init(TVFileStructure, this);
}

void TFEditForm::GotoStructureLine(int Line) {
  if (Line < 1)
    return;
  MakeDeferredView();
  const bool wrapped = Editor->WordWrap();
  if (wrapped)
    SBWordWrapClick();
  Editor->SetTopLine(Line);
  Editor->SetCaretXY(1, Line);
  if (wrapped)
    SBWordWrapClick();
}

// ---------------------------------------------------------------- questions of other windows

void TFEditForm::ParseWhenInFront() {
  if (!parseLater_ || parseQueued_)
    return;
  parseQueued_ = true;
  // After the current work: a window that was in front only on the way has gone behind again.
  QMetaObject::invokeMethod(
      this,
      [this] {
        parseQueued_ = false;
        if (parseLater_ && !Lockenter && InFront())
          ParseSourceCodeInBackground(true);
      },
      Qt::QueuedConnection);
}

void TFEditForm::WaitForModel() {
  FinishPascalParse(false);
  if (parseLater_)
    ParseSourceCode(true);
  if (!isJava())
    return;
  if (FNeedsParsing && (!ParseThread || !ParseThread->Alive()))
    ParseSourcecodeWithThread(false);
  if (ParseThread && ParseThread->Alive())
    ParseThread->WaitFor();
}

bool TFEditForm::SourceContainsClass(const QString &aClassname) {
  WaitForModel();
  IModelIteratorPtr classifiers = Model->ModelRoot()->GetAllClassifiers();
  while (classifiers->HasNext()) {
    const auto *c = static_cast<const TClassifier *>(classifiers->Next());
    if (c->InheritsFrom(ClassOf<TClass>()) && c->Pathname == Pathname &&
        (c->ShortName() == aClassname || c->Fullname() == aClassname))
      return true;
  }
  return false;
}

QString TFEditForm::GetSaveAsName() {
  if (!isPascal())
    return Pathname;
  ParseSourceCode(false);
  const QString folder = Pathname.Get().left(Pathname.Get().lastIndexOf(u'/') + 1);
  // A unit or program is named as its heading says: the compiler looks for a unit by that name.
  if (const QString heading = Parser ? Parser->HeadingName() : QString(); !heading.isEmpty())
    return QFileInfo(Pathname).completeBaseName().compare(heading, Qt::CaseInsensitive) == 0
               ? Pathname
               : folder + heading + FileExtension;
  IModelIteratorPtr classifiers = Model->ModelRoot()->GetAllClassifiers();
  while (classifiers->HasNext()) {
    const auto *c = static_cast<const TClassifier *>(classifiers->Next());
    const bool kind = c->InheritsFrom(ClassOf<TClass>()) || c->InheritsFrom(ClassOf<TInterface>());
    if (kind && c->Visibility() == viPublic && c->Pathname == Pathname)
      return folder + WithoutGenericAndEllipsis(c->ShortName()) + FileExtension;
  }
  return Pathname;
}

void TFEditForm::CollectClasses(StringList *SL) {
  if (!isJava() || !SL)
    return;
  WaitForModel();
  IModelIteratorPtr classifiers = Model->ModelRoot()->GetAllClassifiers();
  while (classifiers->HasNext()) {
    const auto *c = static_cast<const TClassifier *>(classifiers->Next());
    if (c->InheritsFrom(ClassOf<TClass>()) || c->InheritsFrom(ClassOf<TInterface>()))
      SL->Add(CutAtBracketOrEllipsis(c->Name()));
  }
}
