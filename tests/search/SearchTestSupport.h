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

// What whenShown arranged: how often the window was shown and how often the
// steps ran. Checks inside steps that never ran prove nothing, so at the end
// of its scope it fails the test unless the steps ran exactly once (or, after
// expectNever(), the window never showed).
class ShownSteps : public QObject {
public:
    ShownSteps(QDialog* dialog, std::function<void()> steps) : m_target(dialog), m_steps(std::move(steps))
    {
        dialog->installEventFilter(this);
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            if (!m_target || !m_target->isVisible())
                return;
            m_timer.stop();
            ++m_runs;
            QApplication::setActiveWindow(m_target);
            m_steps();
            if (m_target && m_target->isVisible())
                m_target->reject();
        });
        m_timer.start();
    }
    ~ShownSteps() override
    {
        if (m_target)
            m_target->removeEventFilter(this);
        if (m_never) {
            EXPECT_EQ(m_shows, 0) << "the window was shown";
        } else {
            EXPECT_EQ(m_runs, 1) << "the steps for the window ran " << m_runs << " times (shown " << m_shows
                                 << " times)";
        }
    }
    ShownSteps(const ShownSteps&) = delete;
    ShownSteps& operator=(const ShownSteps&) = delete;

    int timesShown() const { return m_shows; }
    int timesRun() const { return m_runs; }
    void expectNever() { m_never = true; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_target && event->type() == QEvent::Show)
            ++m_shows;
        return false;
    }

private:
    QPointer<QDialog> m_target;
    std::function<void()> m_steps;
    QTimer m_timer;
    int m_shows = 0;
    int m_runs = 0;
    bool m_never = false;
};

// Runs the steps once the modal window is on screen, inside its own event
// loop, then cancels it if the steps left it open. Keep what it returns
// until the window's call has returned.
[[nodiscard]] inline std::unique_ptr<ShownSteps> whenShown(QDialog* dialog, std::function<void()> steps)
{
    return std::make_unique<ShownSteps>(dialog, std::move(steps));
}

// A double-click as a person makes it: the click that makes the row current,
// then the second press.
inline void doubleClick(QWidget* viewport, const QPoint& at)
{
    QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
}

} // namespace r08::testing
