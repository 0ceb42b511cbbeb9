#pragma once
// The text that the line operations read and change: the editor control of an open window, or
// lines in memory, so that the class editor and the code templates can change a file with or
// without a window. Lines and columns are 0-based; a text that ends in a line break has no empty
// line after it.
#include <QString>
#include <QStringList>

class ITextBuffer {
public:
  virtual ~ITextBuffer() = default;

  virtual int LineCount() const = 0;
  // The line's text without its break; empty outside the text.
  virtual QString Line(int index) const = 0;
  // Replaces the line's text; nothing outside the text. Line breaks in text make new lines.
  virtual void SetLine(int index, const QString &text) = 0;
  // Inserts text, whose lines are separated by CR LF, LF or CR. A column beyond the line's end
  // inserts at its end; a line at or beyond the end inserts at the end of the text, on a line of
  // its own (a line break is added first when the last line has none).
  virtual void InsertText(int line, int column, const QString &text) = 0;
  // Removes the line with its line break; nothing outside the text.
  virtual void DeleteLine(int index) = 0;
  // Lines first .. first + count - 1 become the given lines (none: they go); first at the end
  // of the text appends them. A line of the same text is left alone.
  virtual void ReplaceLines(int first, int count, const QStringList &lines) {
    BeginUpdate();
    const int common = qMin(count, int(lines.size()));
    for (int i = 0; i < common; ++i)
      if (Line(first + i) != lines.at(i))
        SetLine(first + i, lines.at(i));
    for (int i = count - 1; i >= common; --i)
      DeleteLine(first + i);
    if (lines.size() > common) {
      const QString rest = lines.mid(common).join(u'\n');
      const int at = first + common;
      InsertText(at, 0, at < LineCount() ? rest + u'\n' : rest);
    }
    EndUpdate();
  }

  // The caret; setting it clears a selection and keeps it within the text (the line after a
  // final line break included).
  virtual void GetCaret(int &line, int &column) const = 0;
  virtual void SetCaret(int line, int column) = 0;
  virtual void EnsureCaretVisible() {}
  // The start of the selection; false when nothing is selected.
  virtual bool GetSelectionStart(int &line, int &column) const = 0;
  // Deletes the selected text.
  virtual void RemoveSelection() = 0;
  virtual int TopLine() const = 0;
  virtual void SetTopLine(int line) = 0;

  // Update mode nests; the editor repaints and records undo once for everything in it.
  virtual void BeginUpdate() = 0;
  virtual void EndUpdate() = 0;
  virtual bool Modified() const = 0;
  virtual void MarkModified() = 0;

  // Whether the second fold range of the text is collapsed (false with fewer than two), and
  // collapsing it again after an edit; only the editor folds.
  virtual bool SecondFoldCollapsed() const { return false; }
  virtual void CollapseSecondFold() {}
};

// Update mode for a scope.
class TextBufferUpdate {
public:
  explicit TextBufferUpdate(ITextBuffer &b) : b_(b) { b_.BeginUpdate(); }
  ~TextBufferUpdate() { b_.EndUpdate(); }
  TextBufferUpdate(const TextBufferUpdate &) = delete;
  TextBufferUpdate &operator=(const TextBufferUpdate &) = delete;

private:
  ITextBuffer &b_;
};
