/*
 * Edits and reads a text through an ITextBuffer, finding the place by a search or by line numbers
 * from the model. Insertions, by way of PutText or InsertLinesAt, meet in PutTextAt; the class
 * insertions first work out a line from the model and then call InsertLinesAt. Replacements
 * rewrite lines with SetLine, and removals go through DeleteLine. A buffer must be set before
 * these operations are called. A model is optional: without one getClassifier returns null, and
 * the operations that take a class number leave the text alone.
 */
#include "editor/core/TLineOperations.h"

#include "util/ITextBuffer.h"
#include "util/SourceFile.h"
#include "kivmodel/Model/TAttribute.h"
#include "kivmodel/Model/TClassifier.h"
#include "kivmodel/Model/TLogicPackage.h"
#include "kivmodel/Model/TObjectModel.h"
#include "kivmodel/Model/TOperation.h"

#include <QList>

namespace {

const QString CRLF = QStringLiteral("\r\n");

// Contains, as the model's callers expect it: an empty text is contained nowhere.
bool Holds(const QString &line, const QString &s) { return !s.isEmpty() && line.contains(s); }

int LineBreakCount(const QString &s) { return int(SourceFile::SplitAtLineBreaks(s).size()) - 1; }

} // namespace

void TLineOperations::MarkModified() { FTextBuffer->MarkModified(); }

// ---------------------------------------------------------------- reading

QString TLineOperations::getLine(int Line) const { return FTextBuffer->Line(Line); }

QString TLineOperations::getSource(int LineS, int LineE) const {
  QString s;
  const int last = qMin(LineE, FTextBuffer->LineCount() - 1);
  for (int i = qMax(0, LineS); i <= last; ++i)
    s += FTextBuffer->Line(i) + CRLF;
  return s;
}

int TLineOperations::getLineNumberWith(const QString &s) const { return getLineNumberWithFrom(0, s); }

int TLineOperations::getLineNumberWithFrom(int From, const QString &s) const {
  const int n = FTextBuffer->LineCount();
  for (int i = qMax(0, From); i < n; ++i)
    if (Holds(FTextBuffer->Line(i), s))
      return i;
  return -1;
}

QString TLineOperations::getIndent() const {
  int line = 0, column = 0;
  if (FTextBuffer->GetSelectionStart(line, column))
    return QString(column + 1, u' ');
  FTextBuffer->GetCaret(line, column);
  return QString(column, u' ');
}

// ClassNumber counts from 0 in the iterator's order. The cast is unchecked, so it depends on
// GetAllClassifiers yielding classifiers alone.
TClassifier *TLineOperations::getClassifier(int ClassNumber) const {
  if (!FLineModel || ClassNumber < 0)
    return nullptr;
  IModelIteratorPtr it = FLineModel->ModelRoot()->GetAllClassifiers();
  for (int i = 0; it->HasNext(); ++i) {
    TModelEntity *e = it->Next();
    if (i == ClassNumber)
      return static_cast<TClassifier *>(e);
  }
  return nullptr;
}

int TLineOperations::getSpecialLine(TVisibility vis, int ClassNumber) const {
  const TClassifier *c = getClassifier(ClassNumber);
  if (!c)
    return -1;
  switch (vis) {
  case viPrivate:
    return c->PrivateLine;
  case viProtected:
    return c->ProtectedLine;
  case viPublic:
    return c->PublicLine;
  default:
    return -1;
  }
}

// ---------------------------------------------------------------- inserting

void TLineOperations::PutTextAt(int line, int column, QString s) {
  QString prefix;
  const int bar = int(s.indexOf(u'|'));
  if (bar >= 0) {
    prefix = s.left(bar);
    s.remove(bar, 1);
  }
  const QStringList prefixLines = SourceFile::SplitAtLineBreaks(prefix);
  const int k = int(prefixLines.size()) - 1;
  const int tail = int(prefixLines.last().size());
  if (line >= FTextBuffer->LineCount()) { // appended on a line of its own
    line = FTextBuffer->LineCount();
    column = 0;
  }
  FTextBuffer->InsertText(line, column, s);
  FTextBuffer->SetCaret(line + k, k > 0 ? tail : column + tail);
  FTextBuffer->EnsureCaretVisible();
}

void TLineOperations::PutText(const QString &s) {
  try {
    // The start of the selection is read before the selection is removed, since that is where the
    // new text goes.
    int line = 0, column = 0;
    if (FTextBuffer->GetSelectionStart(line, column))
      FTextBuffer->RemoveSelection();
    else
      FTextBuffer->GetCaret(line, column);
    PutTextAt(line, column, s);
  } catch (...) {
    // The caret may stay where the insertion left it.
  }
  // Runs after a failed insertion too, as the exception is swallowed above.
  AfterPutText();
}

void TLineOperations::InsertLinesAt(int line, const QString &s) {
  QString text = s;
  if (!text.endsWith(CRLF))
    text += CRLF;
  TextBufferUpdate update(*FTextBuffer);
  const bool folded = FTextBuffer->SecondFoldCollapsed();
  // Caret and top line are saved here because PutTextAt moves the caret; the caret it sets, even
  // at a "|", is replaced by the saved one at the end.
  int caretLine = 0, caretColumn = 0;
  FTextBuffer->GetCaret(caretLine, caretColumn);
  int top = FTextBuffer->TopLine();
  line = qMax(0, line);
  FTextBuffer->SetCaret(qMin(line, FTextBuffer->LineCount()), 0);
  try {
    PutTextAt(line, 0, text);
  } catch (...) {
  }
  AfterPutText();
  if (line < caretLine) { // above the caret: caret and view keep their text lines
    const int added = qMax(1, LineBreakCount(text));
    caretLine += added;
    top += added;
  }
  FTextBuffer->SetTopLine(top);
  FTextBuffer->SetCaret(caretLine, caretColumn);
  FTextBuffer->EnsureCaretVisible();
  if (folded)
    FTextBuffer->CollapseSecondFold();
  MarkModified();
}

// Adds the keyword line only where the model has -1 for it, and records the new line in the
// classifier. Null gives -1.
int TLineOperations::InsertVisibility(TClassifier *aClassifier, TVisibility vis) {
  TClassifier *c = aClassifier;
  if (!c)
    return -1;
  const QString I = Einrueck();
  if (vis == viPrivate && c->PrivateLine == -1) {
    InsertLinesAt(c->LineS(), I + QStringLiteral("private") + CRLF);
    c->PrivateLine = c->LineS() + 1;
  } else if (vis == viPublic && c->PublicLine == -1) {
    InsertLinesAt(c->LineE() - 1, I + QStringLiteral("public") + CRLF);
    c->PublicLine = c->LineE();
  } else if (vis == viProtected && c->ProtectedLine == -1) {
    if (c->PublicLine < 0) {
      InsertLinesAt(c->LineE() - 1, I + QStringLiteral("protected") + CRLF);
      c->ProtectedLine = c->LineE();
    } else {
      // With a public section present, the protected one goes in just before its keyword and takes
      // over that line number.
      InsertLinesAt(c->PublicLine - 1, I + QStringLiteral("protected") + CRLF);
      c->ProtectedLine = c->PublicLine;
    }
  }
  if (vis == viPrivate)
    return c->PrivateLine;
  if (vis == viProtected)
    return c->ProtectedLine;
  return c->PublicLine;
}

void TLineOperations::InsertAttribute(int ClassNumber, TVisibility vis, const QString &s) {
  TClassifier *c = getClassifier(ClassNumber);
  if (!c)
    return;
  int n = InsertVisibility(c, vis);
  IModelIteratorPtr it = c->GetAttributes();
  while (it->HasNext()) {
    const TModelEntity *a = it->Next();
    if (a->Visibility() == vis)
      n = qMax(n, a->LineS());
  }
  InsertLinesAt(n, s);
}

void TLineOperations::InsertProcedureHead(int ClassNumber, TVisibility vis, const QString &aProcedure) {
  TClassifier *c = getClassifier(ClassNumber);
  if (!c)
    return;
  // Case-sensitive, and the blank after the word is part of the test.
  const bool isConstructor = aProcedure.contains(QLatin1String("constructor "));
  int n = InsertVisibility(c, vis);
  IModelIteratorPtr attributes = c->GetAttributes();
  while (attributes->HasNext())
    n = qMax(n, attributes->Next()->LineS());
  // Visibilities are compared by their order in TVisibility, so this search depends on the order
  // of that enum's values.
  IModelIteratorPtr operations = c->GetOperations();
  while (operations->HasNext()) {
    const TModelEntity *o = operations->Next();
    // A constructor goes before the methods of its own section.
    if (isConstructor ? o->Visibility() < vis : o->Visibility() <= vis)
      n = qMax(n, o->LineS());
  }
  InsertLinesAt(n, aProcedure);
}

void TLineOperations::InsertProcedure(int ClassNumber, const QString &aProcedure) {
  if (const TClassifier *c = getClassifier(ClassNumber))
    InsertLinesAt(c->EndImplementationLine - 1, aProcedure);
}

void TLineOperations::InsertConstructor(int ClassNumber, const QString &aProcedure) {
  if (const TClassifier *c = getClassifier(ClassNumber))
    InsertLinesAt(c->StartImplementationLine, aProcedure);
}

// ---------------------------------------------------------------- replacing

void TLineOperations::ReplaceLine(const QString &s1, const QString &s2) {
  const int i = getLineNumberWith(s1);
  if (i < 0)
    return;
  FTextBuffer->SetLine(i, s2);
  MarkModified();
}

// all decides about lines, not occurrences: within a line each s1 is replaced even when all is
// false.
void TLineOperations::ReplaceText(const QString &s1, const QString &s2, bool all) {
  if (s1 == s2)
    return;
  TextBufferUpdate update(*FTextBuffer);
  int i = getLineNumberWith(s1);
  if (i < 0)
    return;
  MarkModified();
  while (i >= 0) {
    FTextBuffer->SetLine(i, QString(FTextBuffer->Line(i)).replace(s1, s2));
    // The replacement may hold line breaks: go on after the lines it made.
    i = all ? getLineNumberWithFrom(i + LineBreakCount(s2) + 1, s1) : -1;
  }
}

// The underscore (95) is left out on purpose of the ranges and so belongs to a word, as digits and
// letters do: "foo" in "foo_bar" is no whole word. Beyond 126 just the three codes listed are
// delimiters.
bool TLineOperations::IsWordDelimiter(QChar c) {
  const char16_t u = c.unicode();
  return u < 48 || (u >= 58 && u <= 64) || (u >= 91 && u <= 94) || u == 96 || (u >= 123 && u <= 126) || u == 167 ||
         u == 176 || u == 180;
}

void TLineOperations::ReplaceWord(const QString &s1, const QString &s2, bool all) {
  if (s1 == s2 || s1.isEmpty())
    return;
  TextBufferUpdate update(*FTextBuffer);
  int i = getLineNumberWith(s1);
  while (i >= 0) {
    const QString original = FTextBuffer->Line(i);
    QList<int> positions;
    for (qsizetype p = original.indexOf(s1); p >= 0; p = original.indexOf(s1, p + s1.size()))
      positions.append(int(p));
    // Word borders are tested in original while line is changed, so a replacement can't affect the
    // test of its neighbours. Replacing "ab" by "xyz" in "ab cab ab" finds positions 0, 4 and 7,
    // rejects 4 because of the "c" before it, and gives "xyz cab xyz".
    QString line = original;
    bool replaced = false;
    // From the last to the first, so that earlier positions stay valid.
    for (int k = int(positions.size()) - 1; k >= 0; --k) {
      const int p = positions.at(k);
      const int after = p + int(s1.size());
      const bool wordStart = p == 0 || IsWordDelimiter(original.at(p - 1));
      const bool wordEnd = after >= original.size() || IsWordDelimiter(original.at(after));
      if (wordStart && wordEnd) {
        line.replace(p, s1.size(), s2);
        replaced = true;
      }
    }
    if (replaced) {
      FTextBuffer->SetLine(i, line);
      MarkModified();
    }
    // A line with no whole word was not changed, so the search simply goes on at i + 1.
    i = all ? getLineNumberWithFrom(i + (replaced ? LineBreakCount(s2) : 0) + 1, s1) : -1;
  }
}

// ---------------------------------------------------------------- deleting and moving

void TLineOperations::DeleteLine(int line) {
  if (line < 0 || line >= FTextBuffer->LineCount())
    return;
  const bool folded = FTextBuffer->SecondFoldCollapsed();
  FTextBuffer->SetCaret(line, 0);
  FTextBuffer->DeleteLine(line);
  if (folded)
    FTextBuffer->CollapseSecondFold();
  FTextBuffer->SetCaret(line, 0);
}

void TLineOperations::DeleteBlock(int StartLine, int EndLine) {
  {
    TextBufferUpdate update(*FTextBuffer);
    // From the last line up, so that the indexes still to be deleted stay valid.
    for (int i = EndLine; i >= StartLine; --i)
      if (i >= 0 && i < FTextBuffer->LineCount())
        DeleteLine(i);
  }
  MarkModified();
}

bool TLineOperations::IsBlankLine(int line) const { return Trim(FTextBuffer->Line(line)).isEmpty(); }

void TLineOperations::DeleteEmptyLines(int line) {
  TextBufferUpdate update(*FTextBuffer);
  // line stays the same, since each deletion brings the next line up to it.
  while (line >= 0 && line < FTextBuffer->LineCount() && IsBlankLine(line)) {
    const int before = FTextBuffer->LineCount();
    DeleteLine(line);
    MarkModified();
    if (FTextBuffer->LineCount() >= before)
      break; // nothing went: the text cannot be changed
  }
}

void TLineOperations::TidyBlankLines(int k) {
  if (k <= 0) {
    if (FTextBuffer->LineCount() > 1 && IsBlankLine(0) && IsBlankLine(1))
      DeleteLine(0);
    return;
  }
  for (int pass = 0; pass < 2; ++pass)
    if (k < FTextBuffer->LineCount() && IsBlankLine(k) && IsBlankLine(k - 1))
      DeleteLine(k);
}

void TLineOperations::MoveBlock(int from, int till, int dest, const QString &blanklines) {
  if (till < from || (dest >= from && dest <= till))
    return;
  TextBufferUpdate update(*FTextBuffer);
  // The text is copied before anything changes, as from and till hold only for the unchanged text.
  const QString text = getSource(from, till) + blanklines;
  const int count = till - from + 1;
  auto removeBlock = [&] {
    // The same index is deleted count times, because the rest of the block moves up after each
    // deletion.
    for (int i = 0; i < count; ++i)
      DeleteLine(from);
    TidyBlankLines(from);
  };
  // The lower of the two places is changed first, so the upper index stays valid. Moving 6..8 to 2
  // deletes at 6 and then inserts at 2; moving 2..4 to 8 inserts at 8 and then deletes three times
  // at 2.
  if (dest < from) {
    removeBlock();
    InsertLinesAt(dest, text);
  } else {
    InsertLinesAt(dest, text);
    removeBlock();
  }
}
