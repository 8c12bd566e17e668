#pragma once

#include "forms/MessageBox.h"
#include "session/U_Global_Library.h"
#include "tests/support/Fixture.h"
#include "tests/support/FixtureSession.h"
#include "tests/support/MessageRecorder.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace r08::testing {

// A small database of slaughter destinations and a session on it. Rows, in
// priority order: EU, CHN, RUS (inactive), CAÇ, cac, OES (an apostrophe),
// PCT (wildcard characters), NUL (no description), ARG (inactive).
class SearchDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        struct Row {
            int id;
            const char* sigla;
            QVariant descricao;
            int ativo;
        };
        const Row rows[] = {
            {1, "EU", QStringLiteral("União Européia"), 1},
            {2, "CHN", QStringLiteral("China"), 1},
            {3, "RUS", QStringLiteral("Rússia"), 0},
            {4, "CAÇ", QStringLiteral("CAÇÃO GRANDE"), 1},
            {5, "cac", QStringLiteral("cação pequeno"), 1},
            {6, "OES", QStringLiteral("D'Oeste"), 1},
            {7, "PCT", QStringLiteral("100% a_b"), 1},
            {8, "NUL", QVariant(), 1},
            {9, "ARG", QStringLiteral("Argentina"), 0},
        };
        for (const Row& r : rows)
            db.insert(QStringLiteral("DESTINO_ABATE"), {{QStringLiteral("ID_DESTINO_ABATE"), r.id},
                                                        {QStringLiteral("SIGLA"), QString::fromUtf8(r.sigla)},
                                                        {QStringLiteral("DESCRICAO"), r.descricao},
                                                        {QStringLiteral("TIPO_DESTINO"), QStringLiteral("P")},
                                                        {QStringLiteral("PRIORIDADE"), r.id},
                                                        {QStringLiteral("ATIVO"), r.ativo}});
        db.insert(QStringLiteral("EMPRESA"), {{QStringLiteral("CODIGO_EMPRESA"), 1}});
        db.allowCompany(1);

        session = std::make_unique<r08::testing::FixtureSession>(db);
    }

    void TearDown() override
    {
        session.reset();
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    }

    r08::testing::FixtureBuilder db;
    std::unique_ptr<r08::testing::FixtureSession> session;
    r08::testing::MessageRecorder boxes;
};

// Runs the steps once the modal window is on screen, inside its own event
// loop, then cancels it if the steps left it open.
inline void whenShown(QDialog* dialog, std::function<void()> steps)
{
    auto* timer = new QTimer;
    timer->setInterval(5);
    QPointer<QDialog> target(dialog);
    auto ticks = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, target, steps, ticks] {
        if (!target || ++*ticks > 1000) { // the window never came
            timer->stop();
            timer->deleteLater();
            return;
        }
        if (!target->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        QApplication::setActiveWindow(target);
        steps();
        if (target && target->isVisible())
            target->reject();
    });
    timer->start();
}

// A double-click as a person makes it: the click that makes the row current,
// then the second press.
inline void doubleClick(QWidget* viewport, const QPoint& at)
{
    QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
}

} // namespace r08::testing
