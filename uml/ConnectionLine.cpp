/*
 * Turns a connection's attributes into one line of "#"-joined fields and back. Writing puts out 13
 * fields, while reading goes by the number of fields found and takes the later ones in groups, so
 * shorter lines still load. The caller's record is updated in place, which lets values carry over
 * from line to line. Kinds go through a word table indexed by the enum's ordinal, and
 * multiplicities and roles through a matching pair of text conversions.
 */
#include "uml/ConnectionLine.h"

#include "platform/StringList.h"
#include "util/Text.h"

#include <memory>

using namespace kiv;

namespace UMLFile {

namespace {

// The position is the enum's ordinal and the spelling is what files contain, so reordering or
// correcting a word would make existing lines read as another kind or as none.
const char *const Words[] = {"Association",
                             "AssociationDirected",
                             "AssociationBidirectional",
                             "Aggregation",
                             "AggregationArrow",
                             "Composition",
                             "CompositionArrow",
                             "Inheritends",
                             "Implements",
                             "InstanceOf",
                             "Comment"};
constexpr int WordCount = int(std::size(Words));

// Clears ok on failure but never sets it, so one flag can gather the result of several fields.
int ReadInt(const QString &s, int def, bool &ok) {
  bool good = false;
  const int v = s.trimmed().toInt(&good);
  if (good)
    return v;
  ok = false;
  return def;
}

} // namespace

QString ArrowStyleToString(TkivConnectionArrowStyle style) {
  const int i = int(style);
  return i >= 0 && i < WordCount ? QString::fromLatin1(Words[i]) : QString();
}

TkivConnectionArrowStyle StringToArrowStyle(const QString &s, bool *ok) {
  const QString t = s.trimmed();
  bool isNumber = false;
  const int n = t.toInt(&isNumber);
  // A number is never tried as a word: "3" gives Aggregation, while "11" is past the last ordinal
  // and falls through to the failure below.
  if (isNumber) {
    if (n >= 0 && n < WordCount)
      return TkivConnectionArrowStyle(n);
  } else {
    for (int i = 0; i < WordCount; ++i)
      if (t == QLatin1String(Words[i]))
        return TkivConnectionArrowStyle(i);
  }
  if (ok)
    *ok = false;
  return asAssociation1;
}

// A role or multiplicity as the file holds it: the text without the line break after its last
// line, which the association dialog ends every line with. Older files have that break inside
// the value; read, it goes.
QString WithoutLastBreak(const QString &text) { return text.endsWith(QLatin1String("\r\n")) ? text.chopped(2) : text; }

// The break must be removed before escaping, since afterwards the text no longer ends in a real CR
// LF. HeldText undoes the steps in reverse, and each removes a single break, so a blank last line
// survives.
QString StoredText(const QString &text) { return EscapeCRLF(WithoutLastBreak(text)); }

QString HeldText(const QString &field) { return WithoutLastBreak(UnescapeCRLF(field)); }

QString BoolText(bool b) { return b ? QStringLiteral("-1") : QStringLiteral("0"); }

bool ReadBool(const QString &s, bool *ok) {
  const QString t = s.trimmed();
  bool isNumber = false;
  const int n = t.toInt(&isNumber);
  if (isNumber)
    return n != 0;
  if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
    return true;
  if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) != 0 && ok)
    *ok = false;
  return false;
}

QString FormatConnectionLine(const QString &source, const QString &destination, const TConnectionAttributesData &a) {
  const QStringList fields{source,
                           destination,
                           ArrowStyleToString(a.ArrowStyle),
                           StoredText(a.MultiplicityA),
                           a.Relation,
                           StoredText(a.MultiplicityB),
                           QString::number(a.RecursivCorner),
                           BoolText(a.isTurned),
                           BoolText(a.isEdited),
                           StoredText(a.RoleA),
                           StoredText(a.RoleB),
                           BoolText(a.ReadingOrderA),
                           BoolText(a.ReadingOrderB)};
  return fields.join(QLatin1Char('#'));
}

void ReadConnectionLine(const QString &line, QString &source, QString &destination, TConnectionAttributesData &record,
                        bool *ok) {
  bool good = true;
  // The list returned by SplitToList is owned here and freed on leaving.
  std::unique_ptr<StringList> f(SplitToList(QLatin1Char('#'), line));
  const int n = f->Count();
  source = f->Strings(0).trimmed();
  destination = n > 1 ? f->Strings(1).trimmed() : QString();
  // A missing or unknown kind is the undirected association.
  record.ArrowStyle = StringToArrowStyle(n > 2 ? f->Strings(2) : QString());
  // The connect style has no field of its own and must follow every change of kind. An unknown
  // kind does not clear *ok, as no flag is passed above.
  record.ConnectStyle = ArrowToConnect(record.ArrowStyle);
  const TConnectionAttributesData defaults;
  if (n > 7) {
    record.MultiplicityA = HeldText(f->Strings(3));
    record.Relation = f->Strings(4);
    record.MultiplicityB = HeldText(f->Strings(5));
    record.RecursivCorner = ReadInt(f->Strings(6), defaults.RecursivCorner, good);
    // A corner out of range, such as 5, takes the default without clearing *ok, unlike text that
    // is no number.
    if (record.RecursivCorner < 0 || record.RecursivCorner > 4) // no corner of a box
      record.RecursivCorner = defaults.RecursivCorner;
    record.isTurned = ReadBool(f->Strings(7), &good);
  }
  record.isEdited = n > 8 && !f->Strings(8).isEmpty() ? ReadBool(f->Strings(8), &good) : false;
  // Roles and reading orders are taken together or not at all: an empty last field leaves all four
  // as they were.
  if (n > 12 && !f->Strings(12).isEmpty()) {
    record.RoleA = HeldText(f->Strings(9));
    record.RoleB = HeldText(f->Strings(10));
    record.ReadingOrderA = ReadBool(f->Strings(11), &good);
    record.ReadingOrderB = ReadBool(f->Strings(12), &good);
  }
  // Assigned either way, so the caller need not preset it, unlike the flag of StringToArrowStyle.
  if (ok)
    *ok = good;
}

} // namespace UMLFile
