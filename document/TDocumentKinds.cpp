/*
 * Keeps the registered document kinds in one list and answers questions about them by linear
 * search, the first match in list order winning. Questions about an open view go from its FormTag
 * to its kind and on to that kind's optional callback; where the kind or the callback is absent, a
 * fixed default is the answer. Lookups hand out pointers into the list, so a later Register or
 * Clear can leave them dangling.
 */
#include "document/TDocumentKinds.h"

#include "document/TFFormular.h"
#include "util/Paths.h"

namespace {
// Brings "pas" and ".pas" to the same form, ".pas"; an empty text stays empty instead of becoming
// a lone dot.
QString NormalExtension(const QString &e) {
  if (e.isEmpty())
    return e;
  return e.startsWith(u'.') ? e : u'.' + e;
}
} // namespace

void TDocumentKinds::Register(const TDocumentKind &Kind) {
  for (TDocumentKind &k : kinds_)
    if (k.Tag == Kind.Tag) {
      // Overwritten in place, so the kind keeps its position, which decides the search order.
      k = Kind;
      return;
    }
  kinds_.append(Kind);
}

void TDocumentKinds::Clear() { kinds_.clear(); }

const TDocumentKind *TDocumentKinds::ByTag(int Tag) const {
  for (const TDocumentKind &k : kinds_)
    if (k.Tag == Tag)
      return &k;
  return nullptr;
}

const TDocumentKind *TDocumentKinds::ByFormType(const QString &FormType) const {
  for (const TDocumentKind &k : kinds_)
    if (k.FormType == FormType)
      return &k;
  return nullptr;
}

const TDocumentKind *TDocumentKinds::ByExtension(const QString &Extension) const {
  const QString ext = NormalExtension(Extension);
  // An empty text or a lone dot names no extension, so ForFile goes on to the kind for other
  // files.
  if (ext.size() < 2)
    return nullptr;
  for (const TDocumentKind &k : kinds_)
    for (const QString &e : k.Extensions)
      if (NormalExtension(e).compare(ext, Qt::CaseInsensitive) == 0)
        return &k;
  return nullptr;
}

const TDocumentKind *TDocumentKinds::ForFile(const QString &Pathname) const {
  if (const TDocumentKind *k = ByExtension(ExtractFileExt(Pathname)))
    return k;
  return ForOtherFiles();
}

const TDocumentKind *TDocumentKinds::ForOtherFiles() const {
  for (const TDocumentKind &k : kinds_)
    if (k.OpensOtherFiles)
      return &k;
  return nullptr;
}

bool TDocumentKinds::FromSource(int Tag, const QString &SourcePath, const QString &Text) const {
  const TDocumentKind *k = ByTag(Tag);
  return k && k->FromSource && k->FromSource(SourcePath, Text);
}

QString TDocumentKinds::CodeTemplate(int Tag, const QString &Name, int Number) const {
  const TDocumentKind *k = ByTag(Tag);
  return k && k->CodeTemplate ? k->CodeTemplate(Name, Number) : QString();
}

const TKindCommand *TDocumentKinds::Command(TCommand Id) const {
  for (const TDocumentKind &k : kinds_)
    for (const TKindCommand &c : k.Commands)
      if (c.Id == Id)
        return &c;
  return nullptr;
}

bool TDocumentKinds::RunCommand(TCommand Id, TFFormular *From) const {
  const TKindCommand *c = Command(Id);
  if (!c || !c->Run)
    return false;
  // A copy: the command may register kinds anew.
  const auto run = c->Run;
  run(From);
  return true;
}

const TDocumentKind *TDocumentKinds::KindOf(const TFFormular &View) const { return ByTag(View.FormTag); }

TDocumentKind::TFileType TDocumentKinds::SaveAsType(const TFFormular &View) const {
  const TDocumentKind *k = KindOf(View);
  return k && k->SaveAsType ? k->SaveAsType() : TDocumentKind::TFileType();
}

std::optional<QStringList> TDocumentKinds::StructureSourceFiles(TFFormular &View) const {
  const TDocumentKind *k = KindOf(View);
  if (k && k->StructureSourceFiles)
    return k->StructureSourceFiles(View);
  // Differs from an empty list, which is a callback's answer for a diagram without sources;
  // nullopt means the outline is of the document's own text.
  return std::nullopt;
}

void TDocumentKinds::GotoStructureLine(TFFormular &View, int Line) const {
  if (const TDocumentKind *k = KindOf(View); k && k->GotoStructureLine)
    k->GotoStructureLine(View, Line);
}

bool TDocumentKinds::MayWriteFileUnasked(TFFormular &View) const {
  const TDocumentKind *k = KindOf(View);
  // Permits by default: only a callback that returns false withholds the permission.
  return !k || !k->MayWriteFileUnasked || k->MayWriteFileUnasked(View);
}

void TDocumentKinds::FileSavedByOtherView(TFFormular &View) const {
  if (const TDocumentKind *k = KindOf(View); k && k->FileSavedByOtherView)
    k->FileSavedByOtherView(View);
}

bool TDocumentKinds::TakeChosenFile(TFFormular &View, const QString &Pathname) const {
  const TDocumentKind *k = KindOf(View);
  return k && k->TakeChosenFile && k->TakeChosenFile(View, Pathname);
}

const TViewCommand *TDocumentKinds::ViewCommand(const TFFormular &View, TCommand Id) const {
  if (const TDocumentKind *k = KindOf(View))
    for (const TViewCommand &c : k->ViewCommands)
      if (c.Id == Id)
        return &c;
  return nullptr;
}

bool TDocumentKinds::RunViewCommand(TFFormular &View, TCommand Id) const {
  const TViewCommand *c = ViewCommand(View, Id);
  if (!c || !c->Run)
    return false;
  // Copied for the same reason as in RunCommand: the callback may change the list that c points
  // into.
  const auto run = c->Run;
  run(View);
  return true;
}

bool TDocumentKinds::ViewCommandEnabled(TFFormular &View, TCommand Id) const {
  const TViewCommand *c = ViewCommand(View, Id);
  // A missing Enabled means enabled, but a command the kind does not register is disabled.
  return c && (!c->Enabled || c->Enabled(View));
}

TDocumentKinds &DocumentKinds() {
  // Built on the first call, so kinds can be registered whatever the order in which static objects
  // are initialised.
  static TDocumentKinds kinds;
  return kinds;
}
