#pragma once

#include <QByteArray>
#include <QDataStream>

// What the archive's writer and reader share: the header and the codes of the
// body (the format itself is described in Archive.h).
namespace r08::platform::report::archive {

inline const QByteArray kMagic("R08PAGS\n", 8);
constexpr int kHeaderSize = 8 + 4 + 8 + 32;
constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_6_0;

enum class ItemKind : quint8 { Text = 0, Rect = 1, Line = 2, Image = 3, Mark = 4 };

} // namespace r08::platform::report::archive
