// The log viewer: the lines of the operation log, copy and clear.

#include "config/path_constant.h"
#include "page/log/log_logic.h"
#include "support/test_support.h"
#include "tools/clipboard.h"
#include "tools/toast_utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

namespace {
// Each case installs an in-memory clipboard before making the LogLogic; TearDown releases them in
// the reverse order.
class LogViewTest : public TrevoTest {
protected:
    void SetUp() override
    {
        TrevoTest::SetUp();
        auto board = std::make_unique<MemoryClipboard>();
        clipboard = board.get();
        Clipboard::setInstance(std::move(board));
        logic = std::make_unique<LogLogic>();
    }
    void TearDown() override
    {
        logic.reset();
        Clipboard::setInstance(nullptr);
        TrevoTest::TearDown();
    }
    // Creates the log's folder if needed and replaces the whole file, so each call starts from
    // exactly `text`. A failed ASSERT here only leaves this helper.
    static void writeLog(const QByteArray &text)
    {
        QDir().mkpath(QFileInfo(PathConstant::operationLogPath()).absolutePath());
        QFile file(PathConstant::operationLogPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    // Reads every row through LineRole, as a view would, so the model can be checked against
    // state().lines().
    QStringList modelLines() const
    {
        QStringList lines;
        const LogLinesModel &model = logic->state().model();
        for (int row = 0; row < model.rowCount(); ++row)
            lines << model.data(model.index(row), LogLinesModel::LineRole).toString();
        return lines;
    }

    MemoryClipboard *clipboard = nullptr;
    std::unique_ptr<LogLogic> logic;
};
} // namespace

TEST_F(LogViewTest, LinesInFileOrderWithTheEmptyOnes)
{
    // Trace: the text splits into "…first", "", "…two", "lines" and "". The closing "\n\n" gives
    // only one empty line, so a final newline ends a line rather than adding one.
    writeLog("2024-06-01T10:00:00.000 INFO first\n\n2024-06-01T10:00:01.000 INFO two\nlines\n\n");
    waitFor(logic->readLogs());
    const QStringList expected{QStringLiteral("2024-06-01T10:00:00.000 INFO first"), QString(),
                               QStringLiteral("2024-06-01T10:00:01.000 INFO two"), QStringLiteral("lines"), QString()};
    EXPECT_EQ(logic->state().lines(), expected);
    EXPECT_EQ(modelLines(), expected);
    EXPECT_EQ(logic->state().model().roleNames().value(LogLinesModel::LineRole), QByteArray("line"));
}

TEST_F(LogViewTest, CopyPutsTheJoinedLinesOnTheClipboard)
{
    const struct {
        const char *why;
        QByteArray file;
        QString clipboardText;
    } cases[] = {
        {"entries", "a\n\nb\n\n", QStringLiteral("a\n\nb\n")},
        {"an empty log", "", QString()},
    };
    // For "a\n\nb\n\n" the four lines a, "", b, "" are joined with '\n', giving "a\n\nb\n". An
    // empty log replaces the earlier clipboard text with an empty string, and the success toast
    // appears in both cases.
    for (const auto &c : cases) {
        // Toasts are cleared for each case so exactly one is expected.
        ToastUtils::instance().resetForTesting();
        clipboard->setText(QStringLiteral("something earlier"));
        writeLog(c.file);
        waitFor(logic->readLogs());
        logic->copy();
        EXPECT_EQ(clipboard->text(), c.clipboardText) << c.why;
        EXPECT_EQ(ToastUtils::instance().texts(), QStringList{QStringLiteral("copy success")}) << c.why;
    }
}

TEST_F(LogViewTest, ClearEmptiesTheLogAndTheList)
{
    writeLog("a\n\nb\n\n");
    logic->onReady();
    // onReady starts the read; the wait gives it up to 5000 ms to show the four lines.
    ASSERT_TRUE(spinUntil([&] { return logic->state().lines().size() == 4; }, 5000));
    waitFor(logic->clearLogs());
    EXPECT_TRUE(logic->state().lines().isEmpty());
    EXPECT_EQ(logic->state().model().rowCount(), 0);
    EXPECT_EQ(QFile(PathConstant::operationLogPath()).size(), 0);
}

TEST_F(LogViewTest, AFullLogIsReadOffTheUiThread)
{
    QByteArray text;
    const QByteArray entry = "2024-06-01T10:00:00.000 INFO " + QByteArray(60, 'x') + "\n\n";
    // Each entry is 91 bytes: a 29-byte prefix, 60 x characters and two newlines. So 30720000 / 91
    // gives 337582 entries, and each one becomes a text line plus an empty line.
    const int entries = 30720000 / int(entry.size());
    text.reserve(entries * entry.size());
    for (int i = 0; i < entries; ++i)
        text += entry;
    writeLog(text);
    // The file already holds the text, so the buffer can be released before the read.
    text.clear();

    // The event loop keeps turning while the file is read and split.
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    // A zero-interval timer fires on each turn of the event loop, so any tick during readLogs
    // shows the loop kept running.
    ticker.start(0);
    waitFor(logic->readLogs(), 60000);
    ticker.stop();

    EXPECT_GT(ticks, 0);
    EXPECT_EQ(logic->state().model().rowCount(), entries * 2);
    // The last entry's text line sits two rows from the end, without its newlines, and the final
    // row is empty.
    EXPECT_EQ(logic->state().model().line(entries * 2 - 2), QString::fromLatin1(entry.trimmed()));
    EXPECT_EQ(logic->state().model().line(entries * 2 - 1), QString());
}
