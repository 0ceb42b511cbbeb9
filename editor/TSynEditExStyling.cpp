// The styling of a big text: while the view lies far beyond the styled text, the styling
// catches up with it in short slices of idle time, so that keys and paints never wait long.
#include "editor/TSynEditEx.h"

#include <QElapsedTimer>
#include <QTimer>

long TSynEditEx::ViewEnd() const {
  const long last = SendScintilla(SCI_DOCLINEFROMVISIBLE,
                                  SendScintilla(SCI_GETFIRSTVISIBLELINE) + SendScintilla(SCI_LINESONSCREEN) + 1);
  const long lines = SendScintilla(SCI_GETLINECOUNT);
  return last + 1 >= lines ? SendScintilla(SCI_GETLENGTH) : SendScintilla(SCI_POSITIONFROMLINE, last + 1);
}

long TSynEditEx::QuickStyling() const {
  // About 4 ms of styling: a key waits no longer for it.
  return long(styleRate_ * 4);
}

long TSynEditEx::StylingSlice() const {
  // Each slice makes the view paint again: while the user leaves the control alone, longer
  // slices let the styling come sooner to what is shown, though no longer than a key, which
  // waits for the slice under way and then for its own styling and paint, may bear.
  constexpr qint64 working = 500;
  return sinceInput_.isValid() && sinceInput_.elapsed() < working ? QuickStyling() : 2 * QuickStyling();
}

bool TSynEditEx::StyledTo(long pos) const {
  return pos <= (styledTo_ >= 0 ? styledTo_ : SendScintilla(SCI_GETENDSTYLED));
}

void TSynEditEx::StyleWhileCatchingUp(long to) const {
  const long length = SendScintilla(SCI_GETLENGTH);
  to = qMin(to, length);
  if (to > styledTo_) {
    // Lexing starts at a line's start, with the state the line before ended in, as the
    // control's own styling does.
    const long from = SendScintilla(SCI_POSITIONFROMLINE, SendScintilla(SCI_LINEFROMPOSITION, styledTo_));
    QElapsedTimer timer;
    timer.start();
    SendScintilla(SCI_COLOURISE, from, to);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (to - from > 4096 && ms > 0.1)
      styleRate_ = qBound(2000.0, (styleRate_ + double(to - from) / ms) / 2, 1e6);
    styledTo_ = to;
  }
  SendScintilla(SCI_STARTSTYLING, length, 0L);
}

void TSynEditEx::EnsureStyledTo(long pos) const {
  if (styledTo_ >= 0) {
    StyleWhileCatchingUp(pos);
    return;
  }
  const long styled = SendScintilla(SCI_GETENDSTYLED);
  if (pos > styled)
    SendScintilla(SCI_COLOURISE, SendScintilla(SCI_POSITIONFROMLINE, SendScintilla(SCI_LINEFROMPOSITION, styled)), pos);
}

void TSynEditEx::CatchUpIfFar() {
  // A wrapped text lays its lines out from their styles; such texts are small.
  if (!lexer() || WordWrap())
    return;
  if (styledTo_ >= 0) {
    if (styledTo_ + QuickStyling() >= ViewEnd())
      EndCatchUp(false);
    else // an edit told the control it was styled only up to there
      SendScintilla(SCI_STARTSTYLING, SendScintilla(SCI_GETLENGTH), 0L);
    return;
  }
  const long styled = SendScintilla(SCI_GETENDSTYLED);
  if (ViewEnd() - styled <= QuickStyling())
    return;
  // The view lies far beyond the styled text: it shows unstyled until the styling, in short
  // slices of idle time, comes near it.
  styledTo_ = styled;
  SendScintilla(SCI_STARTSTYLING, SendScintilla(SCI_GETLENGTH), 0L);
  if (!catchUp_) {
    catchUp_ = new QTimer(this);
    catchUp_->setInterval(0);
    connect(catchUp_, &QTimer::timeout, this, &TSynEditEx::CatchUpSlice);
  }
  catchUp_->start();
}

void TSynEditEx::CatchUpSlice() {
  if (styledTo_ < 0 || !lexer() || WordWrap()) {
    EndCatchUp(true);
    return;
  }
  const long goal = ViewEnd();
  if (styledTo_ + QuickStyling() < goal) {
    long to = styledTo_ + StylingSlice();
    to = SendScintilla(SCI_POSITIONFROMLINE, SendScintilla(SCI_LINEFROMPOSITION, to) + 1);
    StyleWhileCatchingUp(qMin(to < 0 ? goal : to, goal));
  }
  if (styledTo_ + QuickStyling() >= goal)
    EndCatchUp(true);
}

void TSynEditEx::EndCatchUp(bool repaint) {
  if (catchUp_)
    catchUp_->stop();
  if (styledTo_ < 0)
    return;
  // The control styles the rest up to the view itself, at the next paint.
  SendScintilla(SCI_STARTSTYLING, qMin(styledTo_, long(SendScintilla(SCI_GETLENGTH))), 0L);
  styledTo_ = -1;
  if (repaint)
    viewport()->update();
}
