#pragma once
// An image of one colour, encoded as a file of the given format ("BMP",
// "PNG"), as the tests store it in a database column or an archive.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>

namespace r08::testing {

inline QByteArray encodedImage(int width, int height, const QColor& colour, const char* format)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

} // namespace r08::testing
