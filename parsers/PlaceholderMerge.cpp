/*
 * Moves references in a model from placeholder types to the classes read for them. Merge runs a
 * TMerge over the Default unit; for each class that came from a source, Visit passes its ancestor,
 * attribute types, return types and parameter types to Meant and stores what comes back. Meant
 * picks the target by the used units for Pascal, and by file and short name for Java. References
 * alone change: the placeholders stay in the model.
 */
#include "parsers/PlaceholderMerge.h"

#include "kivmodel/Model/TAttribute.h"
#include "kivmodel/Model/TClass.h"
#include "kivmodel/Model/TInterface.h"
#include "kivmodel/Model/TLogicPackage.h"
#include "kivmodel/Model/TObjectModel.h"
#include "kivmodel/Model/TOperation.h"
#include "kivmodel/Model/TParameter.h"
#include "kivmodel/Model/TUnitPackage.h"
#include "util/Paths.h"

#include <QFileInfo>

namespace Placeholders {

QString UnitNameOf(const TLogicPackage &root, const QString &path) {
  const QString declared = root.UnitNames.value(path);
  if (!declared.isEmpty())
    return declared;
  QString file = path;
  // Backslashes become slashes first, as QFileInfo splits at them on Windows alone;
  // C:\src\Foo.Bar.pas then gives Foo.Bar, since only the last extension is cut.
  file.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return QFileInfo(file).completeBaseName();
}

// Goes through the units from last to first, so with units A, B and both declaring T, the one of B
// wins. Each step tries the class found under the bare name, then the one found as B.T. A dotted
// name is refused, being qualified already.
TClassifier *FromUsedUnits(const TLogicPackage &root, const TUnitPackage &unit, const QString &name,
                           TModelEntityClass kind, const QStringList &units) {
  if (name.isEmpty() || name.contains(QLatin1Char('.')))
    return nullptr;
  // The unit is told by the class's file, so a class without a path belongs to none.
  const auto ofUnit = [&root](const TClassifier *c, const QString &u) {
    return c && !c->Pathname.isEmpty() && UnitNameOf(root, c->Pathname).compare(u, Qt::CaseInsensitive) == 0;
  };
  TClassifier *bare = unit.FindClassifier(name, kind, false);
  for (qsizetype i = units.size() - 1; i >= 0; --i) {
    if (ofUnit(bare, units[i]))
      return bare;
    if (TClassifier *c = unit.FindClassifier(units[i] + QLatin1Char('.') + name, kind, false); ofUnit(c, units[i]))
      return c;
  }
  return nullptr;
}

namespace {

class TMerge {
public:
  explicit TMerge(TObjectModel &model)
      : root(*model.ModelRoot()), unknown(model.UnknownPackage()),
        unit(model.ModelRoot()->FindUnitPackage(QStringLiteral("Default"), false)) {}

  QList<TClassifier *> Run() {
    QList<TClassifier *> changed;
    if (!unit)
      return changed;
    for (TModelEntity *e : unit->Classifiers())
      if (auto *c = dynamic_cast<TClassifier *>(e); c && !c->Pathname.isEmpty() && !IsPlaceholder(c) && Visit(c))
        changed.append(c);
    return changed;
  }

private:
  // A Java placeholder: hidden, made for a name no source read had declared yet.
  static bool IsJavaPlaceholder(const TClassifier *t) { return !t->IsVisible() && !t->SourceRead; }

  bool IsPlaceholder(const TClassifier *t) const {
    return t->Owner() == unknown || (t->Owner() == unit && IsJavaPlaceholder(t) && !IsPascalFile(t->Pathname));
  }

  // The class a placeholder t stands for in the source of from, or none.
  TClassifier *Meant(TClassifier *t, const TClassifier *from, TModelEntityClass kind) {
    if (!t || t == from)
      return nullptr;
    if (IsPascalFile(from->Pathname)) {
      const QStringList uses = root.UsedUnits.value(from->Pathname);
      TClassifier *r = nullptr;
      if (t->Owner() == unknown) {
        r = FromUsedUnits(root, *unit, t->Name(), kind, uses);
        // Without a hit among the used units, whichever class of that name the Default unit finds
        // will do.
        if (!r)
          r = unit->FindClassifier(t->Name(), kind, false);
      } else if (t->Owner() == unit && !t->Pathname.isEmpty() && t->Pathname != from->Pathname) {
        // No such fallback here: the present class stays unless a used unit declares the name.
        r = FromUsedUnits(root, *unit, t->GetShortName(), kind, uses);
      }
      return r && r != from && r != t ? r : nullptr;
    }
    if (!IsPlaceholder(t))
      return nullptr;
    // Java: the class that the file the placeholder names declares, under its package.
    if (t->Pathname.isEmpty())
      return nullptr;
    for (TModelEntity *e : unit->Classifiers()) {
      auto *r = static_cast<TClassifier *>(e);
      if (r != t && r->Pathname == t->Pathname && !IsPlaceholder(r) && (!kind || r->InheritsFrom(kind)) &&
          r->GetShortName() == t->Name())
        return r;
    }
    return nullptr;
  }

  // Whether anything of c now names another type.
  bool Visit(TClassifier *c) {
    // Nothing returns early: one class can hold several references to move, and Run lists it once
    // however many were moved.
    bool changed = false;
    if (auto *cls = dynamic_cast<TClass *>(c)) {
      if (auto *a = dynamic_cast<TClass *>(Meant(cls->Ancestor(), c, ClassOf<TClass>()))) {
        cls->SetAncestor(a);
        changed = true;
      }
    } else if (auto *i = dynamic_cast<TInterface *>(c)) {
      if (auto *a = dynamic_cast<TInterface *>(Meant(i->Ancestor(), c, ClassOf<TInterface>()))) {
        i->SetAncestor(a);
        changed = true;
      }
    }
    for (TModelEntity *f : c->Features()) {
      if (auto *a = dynamic_cast<TAttribute *>(f)) {
        // A null kind lets a class or an interface take the place, while an ancestor must be of
        // its own sort.
        if (TClassifier *r = Meant(a->TypeClassifier(), c, nullptr)) {
          a->SetTypeClassifierSilently(r);
          changed = true;
        }
      } else if (auto *o = dynamic_cast<TOperation *>(f)) {
        if (TClassifier *r = Meant(o->ReturnValue(), c, nullptr)) {
          o->SetReturnValueSilently(r);
          changed = true;
        }
        for (TModelEntity *p : o->Parameters())
          if (auto *par = dynamic_cast<TParameter *>(p))
            if (TClassifier *r = Meant(par->TypeClassifier(), c, nullptr)) {
              par->SetTypeClassifier(r);
              changed = true;
            }
      }
    }
    return changed;
  }

  const TLogicPackage &root;
  TUnitPackage *unknown;
  TUnitPackage *unit;
};

} // namespace

QList<TClassifier *> Merge(TObjectModel &model) { return TMerge(model).Run(); }

} // namespace Placeholders
