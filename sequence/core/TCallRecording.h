#pragma once
// Recording calls into a sequence diagram as they are reported: each call, return or deletion
// of an object adds one message between the participants, creating lifelines as needed, and
// the diagram is laid out anew. A report is prepared in the fields below and then added with
// makeConnection.
#include "sequence/core/TSequenceDiagram.h"

#include <QString>
#include <QStringList>

namespace sequence {

class TCallRecording {
public:
  explicit TCallRecording(TSequenceDiagram &diagram) : diagram_(diagram) {}

  QString aMessage;
  TArrowStyle MethodArrowStyle = TArrowStyle::casSynchron;
  QString FromParticipant, ToParticipant; // "Actor" stands for the program's entry "main"
  QString aResult;

  // The method's name without its class and parameter list.
  void prepareMethod(const QString &method);
  // A call; a constructor ("<init>") becomes a creation message.
  void MethodEntered(const QString &method);
  void addParameter(const QString &parameter);
  // A return; "result, method" carries the returned value before the method.
  void MethodExited(const QString &method);
  void ObjectDelete();
  static QString prepareParticipant(const QString &name);
  void makeFromParticipant(const QString &name);
  void makeToParticipant(const QString &name);
  // Adds the prepared message; true when the diagram changed (it was laid out anew).
  bool makeConnection();
  // name=value pairs: in the texts of the last two messages each name becomes its value.
  void changeParameter(const QStringList &pairs);
  // The first lifeline without a shown name whose internal name is the first gets the second.
  void changeLifeLineName(const QString &internalName, const QString &shownName);

  // The three reports a diagram view forwards.
  bool ReportMethodEntered(const QString &method, const QString &from, const QString &to, const QString &parameter);
  bool ReportMethodExited(const QString &method, const QString &from, const QString &to, const QString &result);
  bool ReportObjectDelete(const QString &from, const QString &to);

private:
  TSequenceDiagram &diagram_;
};

} // namespace sequence
