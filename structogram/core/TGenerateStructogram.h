#pragma once
// Builds the elements of one diagram from Pascal source, a whole routine or a run of statements.
// It walks the Pascal scanner's tokens once, from left to right, makes an element for every
// statement it knows and copies the source text of conditions and statements into the texts,
// with the configured structogram words in place of some Pascal words. It checks no syntax; only
// the scanner's error for a character it does not accept and the refusal of a text nested deeper
// than a diagram holds (EStructogramTooDeep, which leaves the diagram as it was) reach the caller.
#include "parsers/TDelphiParser.h"

class TStrElement;
class TStrList;
class TStrListHead;

class TGenerateStructogram : public TDelphiParser {
public:
  // Fills aStructogram from s; the title of a routine's diagram gets a blank and its heading.
  void GenerateStructogram(const QString &s, TStrList *aStructogram);

private:
  void Generate(const QString &s, TStrList *aStructogram);
  void GenerateMethod();
  void GenerateProgram();
  // The declarations up to the body, kept in the diagram after the leading text, then the body.
  void GenerateBlock(const QString &leading);
  void SkipRoutine();
  bool IsTypeBody() const;
  bool IsRoutineType() const;
  void SkipTypeBody();
  void GenerateStatement(bool skipTrailingSemicolons = true, bool semicolonIsEmpty = false);
  void GenerateBeginStatement();
  void GenerateTryStatement();
  void GenerateIfStatement();
  void GenerateWhileStatement();
  void GenerateRepeatStatement();
  void GenerateForStatement();
  void GenerateCaseStatement();
  void GenerateWithStatement();
  void GenerateExitStatement();
  void GenerateEmptyStatement();
  void GenerateAssignment(const QString &Identifier);
  void GenerateMethodCall(const QString &Method);
  void GenerateDummyStatement(const QString &Identifier);

  // The source between two offsets, trimmed, with its line breaks made CR LF.
  QString Piece(qsizetype from, qsizetype to) const;
  // The source between two offsets as whole lines, without the indentation they share.
  QString Block(qsizetype from, qsizetype to) const;
  QString ReadUntil(const QString &word);
  QString ReadUntilEither(const QString &word1, const QString &word2);
  QString ReadFromTokenUntil(const QString &word);
  // A simple statement's rest, from the current token (or from behind it) to its ";" or to a
  // depth-0 word that ends the enclosing statement; neither is passed.
  QString ReadStatementRest(bool fromToken);
  bool AtStatementEnd() const;

  void Append(TStrElement *e); // inserts e after FCurrent, which becomes e
  void IntoList(TStrListHead *head, bool many = false, const QStringList &stops = {});
  bool NoToken() const { return Token().isEmpty(); }

  TStrList *FStructogram = nullptr;
  TStrElement *FCurrent = nullptr;
  int FDepth = 0;             // statements inside each other
  int FNesting = 0;           // compound elements around the current statement
  bool FWholeRoutine = false; // the text is a routine or program with its declarations
};
