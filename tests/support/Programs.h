#pragma once

// Programs the tests read results from (pdftotext, pdfinfo, pdffonts, nm...).

#include <QString>
#include <QStringList>

namespace r08::testing {

// What a program writes to its standard output. A program that does not end
// within a minute, or ends with another exit code than 0, fails the test.
QString programOutput(const QString& program, const QStringList& arguments);

// The text of a PDF as pdftotext gives it, page by page: laid out as on the
// page unless other options are given.
QString pdfText(const QString& pdf, const QStringList& options = {QStringLiteral("-layout")});

} // namespace r08::testing
