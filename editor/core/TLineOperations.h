#pragma once
// Reading and changing a source text line by line, guided by texts to look for or by the line
// numbers of a code model parsed from the same text. The class editor and the code templates
// use these operations on an open editor window (which inherits them) or on lines in memory.
//
// Line arguments are 0-based indexes into the text; the model's line fields are 1-based, so
// passing a model line number unchanged as an index inserts after that line, and passing it
// minus one inserts before it. In texts handed to PutText (and so to every insertion), the first
// "|" marks where the caret ends and is removed.
#include "util/Text.h"

#include <QString>

class ITextBuffer;
class TClassifier;
class TObjectModel;

class TLineOperations {
public:
  explicit TLineOperations(ITextBuffer *buffer = nullptr, TObjectModel *model = nullptr)
      : FTextBuffer(buffer), FLineModel(model) {}
  virtual ~TLineOperations() = default;

  ITextBuffer *TextBuffer() const { return FTextBuffer; }
  void SetTextBuffer(ITextBuffer *buffer) { FTextBuffer = buffer; }
  // The model parsed from the text, whose line numbers guide the class operations.
  TObjectModel *LineModel() const { return FLineModel; }
  void SetLineModel(TObjectModel *model) { FLineModel = model; }

  // --- reading ---
  QString getLine(int Line) const;
  // Lines LineS to LineE (those in the text), each followed by CR LF.
  QString getSource(int LineS, int LineE) const;
  int getLineNumberWith(const QString &s) const;
  // The first line from From on whose text contains s (case-sensitive); -1 when none.
  int getLineNumberWithFrom(int From, const QString &s) const;
  // Blanks up to the caret; with a selection as many as its start column (counted from 1).
  QString getIndent() const;
  // The classifier at that position of the model's classifiers; none when there are fewer.
  TClassifier *getClassifier(int ClassNumber) const;
  // The line of the visibility keyword; -1 for published or when there is no such classifier.
  int getSpecialLine(TVisibility vis, int ClassNumber) const;

  // --- inserting ---
  void PutText(const QString &s);
  // s as whole lines before index line, keeping caret and view; at or beyond the end the lines
  // are appended.
  void InsertLinesAt(int line, const QString &s);
  // Makes sure the class has a section for vis and returns its keyword line (1-based).
  int InsertVisibility(TClassifier *aClassifier, TVisibility vis);
  void InsertAttribute(int ClassNumber, TVisibility vis, const QString &s);
  void InsertProcedureHead(int ClassNumber, TVisibility vis, const QString &aProcedure);
  // Before the class's last implementation line, and after its first.
  void InsertProcedure(int ClassNumber, const QString &aProcedure);
  void InsertConstructor(int ClassNumber, const QString &aProcedure);

  // --- replacing ---
  void ReplaceLine(const QString &s1, const QString &s2);
  void ReplaceText(const QString &s1, const QString &s2, bool all);
  // Replaces s1 where it stands as a whole word.
  void ReplaceWord(const QString &s1, const QString &s2, bool all);
  static bool IsWordDelimiter(QChar c);

  // --- deleting and moving ---
  void DeleteLine(int line);
  void DeleteBlock(int StartLine, int EndLine);
  void DeleteEmptyLines(int line);
  // Moves lines from..till, followed by blanklines, before index dest (outside from..till), and
  // removes doubled blank lines where they were.
  void MoveBlock(int from, int till, int dest, const QString &blanklines);
  // Kept for the class editor, which calls it before building its tree.
  void EnsureStartEnd(int CorI) {}

protected:
  // One indentation step of the code templates.
  virtual QString Einrueck() const { return QStringLiteral("  "); }
  virtual void MarkModified();
  // After every PutText: the text needs parsing again.
  virtual void AfterPutText() {}

private:
  void PutTextAt(int line, int column, QString s);
  void TidyBlankLines(int k);
  bool IsBlankLine(int line) const;

  ITextBuffer *FTextBuffer;
  TObjectModel *FLineModel;
};
