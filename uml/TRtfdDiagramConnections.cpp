// The connections of a class diagram derived from its model: inheritance, implementation and associations between the
// boxes, and the relations the model lost.
#include "uml/TRtfdDiagram.h"

#include "kivmodel/Components/TConnection.h"
#include "kivmodel/Components/TKivLayout.h"
#include "kivmodel/Components/TRtfdBox.h"
#include "kivmodel/Components/TRtfdCommentBox.h"
#include "kivmodel/Model/TAttribute.h"
#include "kivmodel/Model/TClass.h"
#include "kivmodel/Model/TInterface.h"
#include "kivmodel/Model/TObjekt.h"
#include "kivmodel/Model/TOperation.h"
#include "kivmodel/Model/TUnitPackage.h"
#include "uml/TFUMLForm.h"
#include "uml/TRtfdDiagramHelpers.h"
#include "util/Text.h"

using namespace kiv;
using namespace RtfdDiagramHelpers;

// ---- connections derived from the model ----

void TRtfdDiagram::Connect(QWidget *Src, QWidget *Dst, TkivConnectionArrowStyle Arrow) {
  Panel->ConnectObjects(Src, Dst, Arrow);
}

void TRtfdDiagram::ResolveClass(TRtfdBox *S) {
  auto *C = static_cast<TClass *>(S->Entity);
  if (C->Ancestor())
    if (TRtfdBox *D = FindBox(C->Ancestor()->GetFullname()))
      Connect(S, D, asInheritends);
  auto implemented = C->GetImplements();
  while (implemented->HasNext())
    if (TRtfdBox *D = FindBox(implemented->Next()->GetFullname()))
      Connect(S, D, asImplements);
  if (const qsizetype dollar = C->Name().indexOf(QLatin1Char('$')); dollar >= 0)
    if (TRtfdBox *D = FindBox(C->Name().left(dollar)))
      Connect(D, S, asAssociation2);
  const QString package = C->GetPackage();
  bool anyConnected = false;
  auto attributes = C->GetAttributes();
  while (attributes->HasNext()) {
    auto *A = dynamic_cast<TAttribute *>(attributes->Next());
    TClassifier *T = A ? A->TypeClassifier() : nullptr;
    if (!T)
      continue;
    if (T == C->Ancestor() && FindBox(T->Name())) {
      A->SetConnected(true);
      anyConnected = true;
      continue;
    }
    const QString typeName = T->GetFullname();
    if (IsSimpleTypeOrString(typeName))
      continue;
    TTypeKind kind;
    TRtfdBox *D = TypeBox(typeName, package, kind);
    if (D && kind != TTypeKind::Plain) {
      // A generic's argument or an array's element: the attribute holds many of them.
      if (kind == TTypeKind::Array || D->Entity->Name() == GetGenericPart(typeName)) {
        if (Panel->HaveConnection(S, D) == -1)
          Connect(S, D, asAggregation1);
        else
          BothWays(S, D);
      }
    } else if (D) {
      if (Panel->HaveConnection(S, D) == -1)
        Connect(S, D, asAssociation2);
      else
        BothWays(S, D);
    }
    if (D && Panel->HaveConnection(S, D) >= 0 && D->Entity->IsVisible()) {
      A->SetConnected(true);
      anyConnected = true;
    }
  }
  if (anyConnected)
    S->RefreshEntities();
}

// Two classes that hold attributes of each other's type, one of them maybe many: one line with
// a head at each end, whichever of the two the derivation met first.
void TRtfdDiagram::BothWays(TRtfdBox *S, TRtfdBox *D) {
  if (const int back = Panel->HaveConnection(D, S, asAssociation2); back >= 0)
    Panel->SetConnection(back, asAssociation3);
  else if (const int many = Panel->HaveConnection(D, S, asAggregation1);
           many >= 0 && D != S && !Panel->getConnection(many)->isEdited)
    Panel->SetConnection(many, asAssociation3);
}

TRtfdBox *TRtfdDiagram::FindBoxInPackage(const QString &name, const QString &package) const {
  // A type named without its package may be a class of the class's own package.
  TRtfdBox *D = FindBox(name);
  if (!D && !name.contains(QLatin1Char('.')) && !package.isEmpty())
    D = FindBox(package + QLatin1Char('.') + name);
  return D;
}

TRtfdBox *TRtfdDiagram::TypeBox(const QString &typeName, const QString &package, TTypeKind &kind) const {
  if (const QString generic = GetGenericPart(typeName); !generic.isEmpty()) {
    kind = TTypeKind::Generic;
    return FindBox(generic);
  }
  if (typeName.contains(QLatin1String("[]"))) {
    kind = TTypeKind::Array;
    return FindBoxInPackage(CutAtBracketOrEllipsis(typeName), package);
  }
  kind = TTypeKind::Plain;
  return FindBoxInPackage(typeName, package);
}

// A bold attribute stands for the connection to the box of its type; once that box is gone the
// attribute is a plain one again.
void TRtfdDiagram::UnmarkLostRelations() {
  for (int i = 0; i < BoxNames.Count(); ++i) {
    auto *S = BoxNames.ObjectAs<TRtfdBox>(i);
    if (!IsClassBox(S))
      continue;
    auto *C = static_cast<TClass *>(S->Entity);
    bool changed = false;
    auto attributes = C->GetAttributes();
    while (attributes->HasNext()) {
      auto *A = dynamic_cast<TAttribute *>(attributes->Next());
      if (!A || !A->Connected())
        continue;
      TClassifier *T = A->TypeClassifier();
      TRtfdBox *D = nullptr;
      if (T && T == C->Ancestor()) {
        D = FindBox(T->Name());
      } else if (T) {
        TTypeKind kind;
        D = TypeBox(T->GetFullname(), C->GetPackage(), kind);
      }
      if (!D || (D != S && Panel->HaveConnection(S, D) < 0)) {
        A->SetConnected(false);
        changed = true;
      }
    }
    if (changed)
      S->RefreshEntities();
  }
}

void TRtfdDiagram::ResolveAssociations() {
  Panel->DeleteNotEditedConnections();
  Panel->DeleteObjectConnections();
  for (int i = 0; i < BoxNames.Count(); ++i) {
    auto *box = BoxNames.ObjectAs<TRtfdBox>(i);
    if (IsClassBox(box)) {
      ResolveClass(box);
    } else if (IsInterfaceBox(box)) {
      auto *I = static_cast<TInterface *>(box->Entity);
      if (I->Ancestor())
        if (TRtfdBox *D = FindBox(I->Ancestor()->GetFullname()))
          Connect(box, D, asInheritends);
    } else if (auto *pb = qobject_cast<TRtfdUnitPackage *>(box); pb && pb->P) {
      auto deps = pb->P->GetUnitDependencies();
      while (deps->HasNext()) {
        auto *dep = static_cast<TUnitDependency *>(deps->Next());
        if (dep->Visibility() == viPublic && dep->myPackage)
          if (TRtfdBox *D = FindBox(dep->myPackage->GetFullname()))
            Connect(box, D, asAssociation2);
      }
    }
  }
  Panel->ShowAll();
}
