#pragma once
// The prefilter of a search in folders: the ASCII texts one of which every match holds (the
// pattern's required texts) are looked for in a file's bytes first, so files and lines without
// any are never decoded; ASCII bytes stand for themselves in every encoding but UTF-16.
#include "platform/ByteScans.h"

#include <QByteArray>
#include <QList>
#include <algorithm>
#include <vector>

// A needle and where its two rarest bytes stand in it. Caseless: the needle is in lower case
// and ASCII letters of the text match in either case.
struct TNeedleText {
  QByteArray Text;
  qsizetype Rare1 = 0, Rare2 = 0;
  bool Caseless = false;
  // The two rare places by how often each byte stands in program sources.
  TNeedleText(const QByteArray &text, bool caseless);
  Scan::TNeedleBytes Bytes() const { return {Text.constData(), Text.size(), Rare1, Rare2, Caseless}; }
};

// The needles, one of which every match holds (mostly one). Folds: a needle's "k" or "s" may
// also stand as the Kelvin sign or the long s, which only UTF-8 can hold (E2 84 AA, C5 BF): a
// line with either may match too.
struct TSearchNeedle {
  std::vector<TNeedleText> Texts;
  bool Folds = false;
  TSearchNeedle(const QList<QByteArray> &texts, bool caseless, bool folds) : Folds(folds) {
    for (const QByteArray &t : texts)
      Texts.emplace_back(t, caseless);
  }
};

namespace FolderSearch {

// Where in p[from, n) a line may match: a needle, or where they fold, a character as above.
// The places found last are kept, so that a piece is looked through once for each needle.
class TCandidates {
public:
  TCandidates(const char *p, qsizetype n, const TSearchNeedle &needle) : p_(p), n_(n), needle_(needle) {
    if (needle.Texts.size() > 1)
      at_.assign(needle.Texts.size(), -2);
  }
  qsizetype Next(qsizetype from) {
    qsizetype next = -1;
    if (at_.empty()) {
      if (needleAt_ != -1 && needleAt_ < from)
        needleAt_ = Scan::FindNeedle(p_, n_, from, needle_.Texts.front().Bytes());
      next = needleAt_;
    } else {
      for (size_t k = 0; k < at_.size(); ++k) {
        if (at_[k] != -1 && at_[k] < from)
          at_[k] = Scan::FindNeedle(p_, n_, from, needle_.Texts[k].Bytes());
        if (at_[k] >= 0 && (next < 0 || at_[k] < next))
          next = at_[k];
      }
    }
    if (!needle_.Folds)
      return next;
    if (foldedAt_ != -1 && foldedAt_ < from)
      foldedAt_ = Scan::FindKelvinOrLongS(p_, from, n_);
    return next < 0 ? foldedAt_ : foldedAt_ < 0 ? next : std::min(next, foldedAt_);
  }

private:
  const char *p_;
  qsizetype n_;
  const TSearchNeedle &needle_;
  // -2: not looked for yet, -1: none
  qsizetype needleAt_ = -2, foldedAt_ = -2;
  std::vector<qsizetype> at_; // of each needle, where there are several
};

} // namespace FolderSearch
