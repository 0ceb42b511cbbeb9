/*
 * Turns reports about entered and left methods and deleted objects into messages of the diagram. A
 * report first derives the text and arrow from the method, then sets both ends, and makeConnection
 * turns these fields into lifelines and a message. The fields keep their values between reports,
 * so whatever makeConnection reads must be set anew before it is called.
 */
#include "sequence/core/TCallRecording.h"

namespace sequence {

namespace {
const QString Actor = QStringLiteral("Actor");
} // namespace

// Example: "Account.deposit(int)" becomes "deposit". The parameter list is cut first, so that dots
// inside its types do not count.
void TCallRecording::prepareMethod(const QString &method) {
  aMessage = method;
  if (const qsizetype p = aMessage.indexOf(QLatin1Char('(')); p >= 0)
    aMessage.truncate(p);
  if (const qsizetype d = aMessage.indexOf(QLatin1Char('.')); d >= 0)
    aMessage.remove(0, d + 1);
}

void TCallRecording::MethodEntered(const QString &method) {
  prepareMethod(method);
  if (aMessage == QLatin1String("<init>")) {
    aMessage = diagram_.Settings.SDNew();
    MethodArrowStyle = TArrowStyle::casNew;
  } else {
    MethodArrowStyle = TArrowStyle::casSynchron;
  }
}

void TCallRecording::addParameter(const QString &parameter) {
  aMessage += QLatin1Char('(') + parameter + QLatin1Char(')');
}

// Example: "5, Account.get()" leaves "5" in aResult and "get" in aMessage. Without ", " aResult
// keeps its former value.
void TCallRecording::MethodExited(const QString &method) {
  QString m = method;
  if (const qsizetype p = m.indexOf(QLatin1String(", ")); p >= 0) {
    aResult = m.left(p);
    if (aResult == QLatin1String("<void value>"))
      aResult.clear();
    m = m.mid(p + 2);
  }
  prepareMethod(m);
  MethodArrowStyle = TArrowStyle::casReturn;
}

void TCallRecording::ObjectDelete() {
  aMessage = diagram_.Settings.SDClose();
  MethodArrowStyle = TArrowStyle::casClose;
}

QString TCallRecording::prepareParticipant(const QString &name) { return name == QLatin1String("main") ? Actor : name; }

void TCallRecording::makeFromParticipant(const QString &name) { FromParticipant = prepareParticipant(name); }

// Needs FromParticipant and MethodArrowStyle to be set already. When both ends are the same, the
// actor takes the outer side: the caller of a call or creation, the receiver of a return or close.
void TCallRecording::makeToParticipant(const QString &name) {
  ToParticipant = prepareParticipant(name);
  if (FromParticipant != ToParticipant)
    return;
  if (MethodArrowStyle == TArrowStyle::casSynchron || MethodArrowStyle == TArrowStyle::casNew)
    FromParticipant = Actor;
  else
    ToParticipant = Actor;
}

bool TCallRecording::makeConnection() {
  const TSequenceSettings &s = diagram_.Settings;
  if (!s.SDShowMainCall() && FromParticipant == Actor && ToParticipant == Actor)
    return false;
  TParticipant *from = diagram_.FindOrAddLifeLine(FromParticipant);
  TParticipant *to = diagram_.FindOrAddLifeLine(ToParticipant);
  if (MethodArrowStyle == TArrowStyle::casNew)
    to->Created = true;
  // The return of a constructor shows nothing: its creation message stands for it.
  if (!(MethodArrowStyle == TArrowStyle::casReturn && aMessage == QLatin1String("<init>"))) {
    // Until here aMessage held the method's name, which the test for "<init>" needs; now the
    // returned value replaces it, without its quotation marks.
    if (MethodArrowStyle == TArrowStyle::casReturn)
      aMessage = s.SDShowReturn() ? QString(aResult).remove(QLatin1Char('"')) : QString();
    diagram_.InsertMessage(from, to, MethodArrowStyle, aMessage);
  }
  diagram_.NewLayout();
  return true;
}

void TCallRecording::changeParameter(const QStringList &pairs) {
  const int n = diagram_.MessageCount();
  for (int i = std::max(0, n - 2); i < n; ++i) {
    TMessage *m = diagram_.Message(i);
    for (const QString &pair : pairs) {
      const qsizetype eq = pair.indexOf(QLatin1Char('='));
      // Skips pairs without "=" and those with an empty name, which would match between all
      // characters. Pairs apply in turn, so a later one also sees the values put in by earlier
      // ones.
      if (eq <= 0)
        continue;
      m->Message.replace(pair.left(eq), pair.mid(eq + 1));
    }
  }
}

void TCallRecording::changeLifeLineName(const QString &internalName, const QString &shownName) {
  for (TParticipant *p : diagram_.LifeLines())
    if (p->Participant.isEmpty() && p->InternalName == internalName) {
      diagram_.RenameParticipant(p, shownName);
      return;
    }
}

bool TCallRecording::ReportMethodEntered(const QString &method, const QString &from, const QString &to,
                                         const QString &parameter) {
  MethodEntered(method);
  if (diagram_.Settings.SDShowParameter())
    addParameter(parameter);
  FromParticipant = from;
  ToParticipant = to;
  return makeConnection();
}

bool TCallRecording::ReportMethodExited(const QString &method, const QString &from, const QString &to,
                                        const QString &result) {
  MethodExited(method);
  FromParticipant = from;
  ToParticipant = to;
  // Set after MethodExited, which may itself write aResult from the method's text.
  aResult = result;
  return makeConnection();
}

bool TCallRecording::ReportObjectDelete(const QString &from, const QString &to) {
  ObjectDelete();
  FromParticipant = from;
  ToParticipant = to;
  return makeConnection();
}

} // namespace sequence
