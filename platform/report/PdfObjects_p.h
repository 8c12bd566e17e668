#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

// The object layer of the PDF writer: number and string syntax, and the file
// of numbered objects with its cross-reference table.
namespace r08::platform::report::pdf {

// Millimetres to PDF points.
constexpr double kPtPerMm = 72.0 / 25.4;

// Appends a number with up to `decimals` decimals (trailing zeros left out,
// to keep the page streams small) and a blank.
void num(QByteArray& out, double v, int decimals = 4);
// Four upper-case hex digits, as CMaps and text strings write a 16-bit code.
QByteArray hex4(unsigned code);
// A text string in UTF-16 with its byte order mark, as hex.
QByteArray hexUtf16(const QString& text);
// A reference to an indirect object: "N 0 R".
QByteArray ref(int object);

// A PDF file of numbered objects. The cross-reference hands out the numbers;
// objects are handed over in any order and written, streams deflated, on a
// thread of their own in the order they came, so that pages are packed and
// written while the next ones are produced. The file is written beside its
// target and put in place by commit() only; any failure is r08::Error, and an
// uncommitted file leaves an earlier one of that name as it was.
class ObjectFile {
public:
    explicit ObjectFile(const QString& fileName);
    ~ObjectFile();
    ObjectFile(const ObjectFile&) = delete;
    ObjectFile& operator=(const ObjectFile&) = delete;

    // The next free object number.
    int newObject();
    // Queues object `number` with `body` as it is.
    void object(int number, QByteArray body);
    // Queues object `number` as a stream of `data` deflated, `dictionary`
    // holding what goes into its dictionary beside the filter and length.
    void stream(int number, QByteArray dictionary, QByteArray data);
    // Writes what is queued, the cross-reference table and the trailer (its
    // file identifier derived from `idSeed` and the table's place), and puts
    // the file in place.
    void commit(int root, int info, const QByteArray& idSeed);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace r08::platform::report::pdf
