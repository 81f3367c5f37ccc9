#pragma once
// A fresh dialog and loading stack around each case.

#include "support/test_support.h"
#include "tools/dialog_utils.h"

class DialogStackTest : public TrevoTest {
protected:
    void SetUp() override
    {
        TrevoTest::SetUp();
        DialogUtils::instance().resetForTesting();
    }
    void TearDown() override
    {
        DialogUtils::instance().resetForTesting();
        TrevoTest::TearDown();
    }

    static DialogUtils &dialogs() { return DialogUtils::instance(); }
    int logCount(const QString &message) const { return operationLogText().count(message); }
    // Entries are written as "<time> <level> <message>" and two line feeds.
    int logEntries() const { return operationLogText().count(QStringLiteral("\n\n")); }
};
