#pragma once
// A text held as lines in memory, with a caret, a selection and a modified flag, behaving as the
// editor control does for the line operations.
#include "util/ITextBuffer.h"

#include <QStringList>

class TLineBuffer : public ITextBuffer {
public:
  TLineBuffer() = default;
  explicit TLineBuffer(const QString &text) { SetText(text); }

  // Replaces the whole text (split at CR LF, LF or CR); caret at the start, not modified.
  void SetText(const QString &text);
  // The lines joined by lineBreak; a final line break stays as it was.
  QString Text(const QString &lineBreak = QStringLiteral("\r\n")) const;
  // The lines of LineCount.
  QStringList Lines() const;
  // Selects from one position to the other, the caret at the second.
  void SetSelection(int line1, int column1, int line2, int column2);

  int LineCount() const override;
  QString Line(int index) const override;
  void SetLine(int index, const QString &text) override;
  void InsertText(int line, int column, const QString &text) override;
  void DeleteLine(int index) override;
  void GetCaret(int &line, int &column) const override;
  void SetCaret(int line, int column) override;
  bool GetSelectionStart(int &line, int &column) const override;
  void RemoveSelection() override;
  int TopLine() const override { return top_; }
  void SetTopLine(int line) override { top_ = qMax(0, line); }
  void BeginUpdate() override { ++updates_; }
  void EndUpdate() override {
    if (updates_ > 0)
      --updates_;
  }
  int UpdateDepth() const { return updates_; }
  bool Modified() const override { return modified_; }
  void MarkModified() override { modified_ = true; }
  void SetModified(bool value) { modified_ = value; }

private:
  void Clamp(int &line, int &column) const;
  // The parts between the line breaks; the last part follows the last break (empty when the
  // text ends in one), as the editor's document holds it.
  QStringList parts_{QString()};
  int caretLine_ = 0, caretColumn_ = 0;
  bool selected_ = false;
  int anchorLine_ = 0, anchorColumn_ = 0;
  int top_ = 0;
  int updates_ = 0;
  bool modified_ = false;
};
