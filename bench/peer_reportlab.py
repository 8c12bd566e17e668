#!/usr/bin/env python3
"""The yardstick of the export benchmark: a plain ReportLab drawing of the same
number of carcass rows and lots on the report's page geometry (A4 landscape,
6.35 mm margins, a page header, two newspaper columns of seven boxed cells a
row, a title row on top of each column, a total row after each lot, a page
footer). No queries, fonts not embedded: only the drawing.

    peer_reportlab.py ROWS LOTS OUT.pdf
"""
import sys

from reportlab.lib.pagesizes import A4, landscape
from reportlab.lib.units import mm
from reportlab.pdfgen import canvas

ROW = 2.910 * mm
TITLES = 8.202 * mm
MARGIN = 6.35 * mm
HEADER = 42.333 * mm + 17.463 * mm  # page header and chamber header
FOOTER = 7.938 * mm
COLUMN = 145.325 * mm
# Left edge and width of the seven cells of a row, in millimetres.
CELLS = [(0.0, 6.085), (5.821, 8.202), (13.758, 8.202), (21.696, 12.697), (34.128, 21.433), (55.297, 15.084),
         (70.115, 69.584)]


def main():
    rows, lots, out = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    width, height = landscape(A4)
    pdf = canvas.Canvas(out, pagesize=(width, height))
    per_lot = [rows // lots + (1 if i < rows % lots else 0) for i in range(lots)]
    state = {"page": 0, "column": 0, "y": 0.0}

    def start_page():
        state["page"] += 1
        pdf.setFont("Helvetica-Bold", 14)
        pdf.drawString(MARGIN + 179.9 * mm, height - MARGIN - 14 * mm, "Mapeamento de Câmaras de Resfriamento")
        pdf.setFont("Helvetica", 8)
        pdf.rect(MARGIN, height - MARGIN - 42.3 * mm, 284.3 * mm, 26.7 * mm)
        pdf.drawString(MARGIN + 2 * mm, height - MARGIN - 20 * mm, "Linha Produção: Bovinos")
        pdf.drawString(MARGIN + 2 * mm, height - MARGIN - 24 * mm, "Data do Abate: 04/03/2026")
        pdf.rect(MARGIN, height - MARGIN - HEADER, 284.3 * mm, 17.463 * mm)
        pdf.drawString(MARGIN + 3 * mm, height - MARGIN - 42.3 * mm - 4 * mm, "Câmara: 01 - Câmara 01")
        pdf.line(MARGIN, MARGIN + FOOTER, width - MARGIN, MARGIN + FOOTER)
        pdf.drawString(width - MARGIN - 12 * mm, MARGIN + 4 * mm, "Página %d" % state["page"])
        state["column"] = 0
        start_column()

    def start_column():
        state["y"] = height - MARGIN - HEADER
        x = MARGIN + state["column"] * COLUMN
        pdf.setFont("Helvetica", 7)
        for left, w in CELLS:
            pdf.rect(x + left * mm, state["y"] - TITLES, w * mm, TITLES)
        for (left, w), title in zip(CELLS, ["Lote", "Seq.", "Banda", "Habilitação", "SISBOV", "Motivo", "Conforme Para"]):
            pdf.drawCentredString(x + (left + w / 2) * mm, state["y"] - 5 * mm, title)
        state["y"] -= TITLES

    def need(space):
        if state["y"] - space < MARGIN + FOOTER:
            if state["column"] == 0:
                state["column"] = 1
                start_column()
            else:
                pdf.showPage()
                start_page()

    start_page()
    sequence = 0
    for lot, count in enumerate(per_lot, start=1):
        for _ in range(count):
            need(ROW)
            sequence += 1
            x = MARGIN + state["column"] * COLUMN
            y = state["y"] - ROW
            values = [str(lot), str(sequence), "AB"[sequence % 2], "EU", "%015d" % (105500000000000 + sequence),
                      "", "EU, CHI, RUS"]
            for (left, w), value in zip(CELLS, values):
                pdf.rect(x + left * mm, y, w * mm, ROW)
                pdf.drawString(x + (left + 0.5) * mm, y + 0.8 * mm, value)
            state["y"] = y
        need(3.175 * mm)
        x = MARGIN + state["column"] * COLUMN
        y = state["y"] - 3.175 * mm
        pdf.rect(x, y, 139.7 * mm, 3.175 * mm)
        pdf.drawString(x + 1.3 * mm, y + 0.8 * mm, "TOTAL: %d" % count)
        state["y"] = y
    pdf.showPage()
    pdf.save()


if __name__ == "__main__":
    main()
