// Renders sample windows of the form framework to PNG files for a look:
//   forms_screenshots <directory>
#include "forms/C_Print_Form7.h"
#include "forms/NumEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

using namespace r08::forms;

namespace {

void printWindow(const QDir& dir)
{
    TCF_Print_Form7 form;
    form.setWindowTitle(QStringLiteral("Amostra"));
    auto* label = new QLabel(QStringLiteral("Lote"), &form);
    label->move(40, 55);
    auto* memo = new QPlainTextEdit(&form);
    memo->setGeometry(80, 52, 81, 72);
    memo->setPlainText(QStringLiteral("12\n15"));
    auto* number = new TNumEdit(&form);
    number->setGeometry(200, 52, 100, 21);
    number->setValue(1234.5);
    auto* check = new QCheckBox(QStringLiteral("Exibir Assinaturas"), &form);
    check->setGeometry(80, 140, 141, 17);
    auto* edit = new QLineEdit(&form);
    edit->setGeometry(200, 90, 100, 21);
    form.show();
    edit->setFocus();
    QApplication::processEvents();
    form.grab().save(dir.filePath(QStringLiteral("print-window.png")));
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    const QDir dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
    printWindow(dir);
    return 0;
}
