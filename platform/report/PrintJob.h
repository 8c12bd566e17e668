#pragma once

#include "platform/report/Engine.h"

#include <QString>

class QPrinter;
class QWidget;

namespace r08::platform::report {

// Sends the pages to a printer already set up (page range and copies as the
// printer holds them), with a cancel dialog when a parent window is given.
// Returns false when cancelled or when the printer failed.
bool printDocument(const Document& document, QPrinter& printer, QWidget* parent = nullptr);

// Sets a printer to the report's paper, orientation, full page and document name.
void setUpPrinter(QPrinter& printer, const Document& document);
void setUpPrinter(QPrinter& printer, const Report& report);

// The print dialog first, then the production of the pages (with progress,
// inside `scope`, which ends before the first page goes to the printer), then
// the pages to the printer. Returns false when the user cancelled or the
// scope found nothing to produce.
bool printReport(Report& report, QWidget* parent = nullptr, const ReadScope& scope = {});

// The print dialog first, then pages already made to the printer. Returns
// false when the user cancelled.
bool printPages(const Document& document, QWidget* parent = nullptr);

// Where a report written to a file goes unless the user says otherwise: its
// document name with `suffix` in the user's documents folder (made when
// missing; the home folder where there is none). Printing to a file and
// saving propose the same place.
QString defaultFileName(const QString& documentName, const QString& suffix);

} // namespace r08::platform::report
