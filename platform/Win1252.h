#pragma once
// The ANSI code page of the files the program reads and writes: Windows-1252 from our own table.
// The five undefined bytes (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to U+0081... so every byte survives
// a round trip.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace Win1252 {
QString Decode(const QByteArray &bytes);
QString Decode(const char *data, qsizetype size);
// The same into out, in the room it has.
void Decode(QByteArrayView bytes, QString &out);
// Characters the code page cannot hold become "?" and clear *ok.
QByteArray Encode(const QString &text, bool *ok = nullptr);
bool CanEncode(const QString &text);
QChar ToUnicode(unsigned char byte);
int FromUnicode(QChar c); // -1 when the code page has no such character
} // namespace Win1252
