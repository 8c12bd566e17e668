#pragma once

// Runs of report R08 on the scenario's database, as the request window starts
// them, for tests that read the pages they produce.

#include "platform/report/Engine.h"
#include "reports/U_RMapeamentoCamaraResfriamento_Run.h"
#include "session/U_Global_Library.h"
#include "tests/support/FixtureSession.h"
#include "tests/support/MapeamentoScenario.h"

#include <gtest/gtest.h>

#include <memory>

namespace r08::testing {

class ReportRunTest : public ::testing::Test {
protected:
    void SetUp() override { session = std::make_unique<FixtureSession>(s.db, false); }

    void TearDown() override
    {
        run.reset();
        session.reset();
    }

    // A run of the version on line 10 (or 20) and the scenario's day, started
    // as the request window starts it; the line is chosen without a close-up.
    reports::MapeamentoRun& open(int version, double line = 10)
    {
        if (!session::Global_Library->DBXConnection.isOpen())
            session::Global_Library->DBXConnection.open();
        run = reports::MapeamentoRun::create(version, session::Global_Library->DBXConnection);
        run->start();
        run->selectLineRow(run->lineRow(line));
        request = reports::MapeamentoRequest();
        request.lineId = line;
        request.slaughterDate = Scenario::kDay;
        return *run;
    }

    std::unique_ptr<platform::report::Document> produce()
    {
        EXPECT_TRUE(run->prepare(request)) << "no chamber to report";
        return platform::report::produce(run->report());
    }

    Scenario s;
    std::unique_ptr<FixtureSession> session;
    std::unique_ptr<reports::MapeamentoRun> run;
    reports::MapeamentoRequest request;
};

} // namespace r08::testing
