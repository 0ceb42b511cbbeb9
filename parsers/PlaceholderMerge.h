#pragma once
// Types a source names before the source that declares them is read stand for placeholders in
// the model. Once every file of an import is read, each use of a placeholder goes to the class
// it names, so that a model does not depend on the order its files were read in.
#include "kivmodel/Model/TModelEntity.h"

#include <QList>
#include <QString>
#include <QStringList>

class TClassifier;
class TLogicPackage;
class TObjectModel;
class TUnitPackage;

namespace Placeholders {

// The unit name a Pascal source read into the model declares, else its file's name.
QString UnitNameOf(const TLogicPackage &root, const QString &path);

// The class or interface of that bare name which a Pascal source using these units means: that
// of the last unit named that declares one (of kind, when given), as the compiler has it; none
// when no used unit declares one.
TClassifier *FromUsedUnits(const TLogicPackage &root, const TUnitPackage &unit, const QString &name,
                           TModelEntityClass kind, const QStringList &units);

// Every use of a placeholder by a class read from a source goes to the class of that name that
// the source means, where one has been read meanwhile: for Pascal the class of the last unit the
// source uses that declares one (also where another unit's class stood in for it, read before
// that unit), for Java the class its placeholder's file declares. Answers the classes whose
// members or ancestors now name another type.
QList<TClassifier *> Merge(TObjectModel &model);

} // namespace Placeholders
