#pragma once
// The editor control as the text of the line operations: edits go through the control, so undo,
// folding and the modified flag behave as for typing.
#include "util/ITextBuffer.h"

#include <functional>

class TSynEditEx;

class TSynEditBuffer : public ITextBuffer {
public:
  explicit TSynEditBuffer(TSynEditEx *editor) : FEditor([editor] { return editor; }) {}
  // The control as its window hands it over when asked: a window may build it later.
  explicit TSynEditBuffer(std::function<TSynEditEx *()> editor) : FEditor(std::move(editor)) {}

  int LineCount() const override;
  QString Line(int index) const override;
  void SetLine(int index, const QString &text) override;
  void InsertText(int line, int column, const QString &text) override;
  void DeleteLine(int index) override;
  // In one replacement of the control's text: the caret stays where it was, one undo step.
  void ReplaceLines(int first, int count, const QStringList &lines) override;
  void GetCaret(int &line, int &column) const override;
  void SetCaret(int line, int column) override;
  void EnsureCaretVisible() override;
  bool GetSelectionStart(int &line, int &column) const override;
  void RemoveSelection() override;
  int TopLine() const override;
  void SetTopLine(int line) override;
  void BeginUpdate() override;
  void EndUpdate() override;
  bool Modified() const override;
  void MarkModified() override;
  bool SecondFoldCollapsed() const override;
  void CollapseSecondFold() override;

private:
  QString Eol() const; // the control's line break
  std::function<TSynEditEx *()> FEditor;
};
