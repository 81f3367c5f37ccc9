/*
 * Checks the operation log kept by the LoggerManager singleton: the text format of an entry,
 * enciphered entries, entries from native code by direct call and through the method channel,
 * emptying the file at its size limit, and writes made before the configuration directory is set.
 * Each test writes through the manager and reads the result back in one of two ways: as the raw
 * file text from operationLogText, or as the list of lines from readOperationLogs. Raw text is
 * matched against one pattern that is anchored to both ends of the text, so each test expects the
 * log to be empty when it starts.
 */
#include "common/date_time_text.h"
#include "config/path_constant.h"
#include "platform/channel_utils.h"
#include "support/test_support.h"
#include "tools/encrypt_utils.h"
#include "tools/logger/logger_manager.h"

#include <QFile>
#include <QRegularExpression>

namespace {
// Anchored to the start and end of the text, with DotMatchesEverythingOption so the message group
// can hold newlines. Group 1 is a timestamp with three or six fractional digits, group 2 the level
// name and group 3 the message, followed by the blank line that closes an entry.
const QRegularExpression kEntry(
    QStringLiteral(R"(^(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}(?:\d{3})?) (VERBOSE|DEBUG|INFO|WARNING|ERROR|WTF) (.*)\n\n$)"),
    QRegularExpression::DotMatchesEverythingOption);

class OperationLog : public TrevoTest {};
} // namespace

TEST_F(OperationLog, WritesEntriesInTheExactFormat)
{
    // Written with no level argument; the entry's level is expected to read INFO.
    LoggerManager::instance().writeOperationLog(QStringLiteral("line one\nline two"));
    const auto match = kEntry.match(operationLogText());
    // On failure the raw file text is printed, to show where the format differs.
    ASSERT_TRUE(match.hasMatch()) << operationLogText().toStdString();
    EXPECT_EQ(match.captured(2), QStringLiteral("INFO"));
    EXPECT_EQ(match.captured(3), QStringLiteral("line one\nline two"));

    // The viewer sees it as lines, each entry followed by an empty line.
    const QStringList lines = LoggerManager::instance().readOperationLogs();
    // The two message lines, the first carrying the timestamp and level prefix, then the empty
    // line that ends the entry.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("INFO line one")));
    EXPECT_EQ(lines[1], QStringLiteral("line two"));
    EXPECT_EQ(lines[2], QString());
}

TEST_F(OperationLog, EnciphersRequestedEntriesOnOneLine)
{
    // The header value must not appear anywhere in the file as written.
    const QString secret = QStringLiteral("*** Request ***\nheaders: {x-token: abc}\n");
    // The third argument asks for the message to be enciphered before it is written.
    LoggerManager::instance().writeOperationLog(secret, LogLevel::info, true);
    const QString text = operationLogText();
    EXPECT_FALSE(text.contains(QStringLiteral("x-token")));
    const auto match = kEntry.match(text);
    ASSERT_TRUE(match.hasMatch());
    const QString message = match.captured(3);
    // The enciphered form is a single line even though the input holds three newlines.
    ASSERT_FALSE(message.contains(QLatin1Char('\n')));
    ASSERT_TRUE(message.startsWith(QStringLiteral("##Begin##")) && message.endsWith(QStringLiteral("##End##")));
    // Removes the markers: 9 is the length of "##Begin##" and 7 that of "##End##", so a message of
    // length n has its cipher text at mid(9, n - 16). Decrypting it must return the exact input,
    // trailing newline included.
    EXPECT_EQ(EncryptUtils::aesDecrypt(message.mid(9, message.size() - 9 - 7)), secret);
}

TEST_F(OperationLog, NativeEntriesAndLevelNames)
{
    struct Case {
        const char *level;
        const char *label;
    };
    // Lower-case names map to their labels. The last two cases show that a capitalised known name
    // and an empty string both end up as INFO, so the name match is case-sensitive.
    const Case cases[] = {{"verbose", "VERBOSE"}, {"debug", "DEBUG"}, {"warning", "WARNING"}, {"error", "ERROR"},
                          {"wtf", "WTF"},         {"info", "INFO"},   {"Error", "INFO"},      {"", "INFO"}};
    for (const auto &c : cases) {
        // Cleared before each case because the pattern must match a file holding a single entry.
        LoggerManager::instance().clearOperationLogs();
        // The arguments are message, file, function, level and line. The entry reads
        // file.function:line, a space, two em dashes and the message.
        LoggerManager::instance().writeOperationLogNative(QStringLiteral("m"), QStringLiteral("A"), QStringLiteral("b"),
                                                          QString::fromLatin1(c.level), 12);
        const auto match = kEntry.match(operationLogText());
        ASSERT_TRUE(match.hasMatch()) << c.level;
        EXPECT_EQ(match.captured(2), QString::fromLatin1(c.label)) << c.level;
        EXPECT_EQ(match.captured(3), QStringLiteral("A.b:12 \u2014\u2014 m"));
    }
}

// Native code's "nativeLog" call reaches the log through the method channel;
// a malformed call is refused and writes nothing.
TEST_F(OperationLog, NativeLogCallOverTheChannel)
{
    ChannelUtils::init();
    // A well-formed call, with the line given as an integer.
    QVariantMap call{{"level", "warning"}, {"file", "Tunnel"}, {"function", "start"}, {"message", "up"}, {"line", 7}};
    EXPECT_TRUE(ChannelUtils::handleNativeCall(QStringLiteral("nativeLog"), call));
    EXPECT_TRUE(operationLogText().contains(QStringLiteral("WARNING Tunnel.start:7 \u2014\u2014 up")));

    LoggerManager::instance().clearOperationLogs();
    // The same call with the line as a string is refused. An unknown method name is refused too,
    // and the log, cleared just before, must stay empty.
    call.insert("line", QStringLiteral("7"));
    EXPECT_FALSE(ChannelUtils::handleNativeCall(QStringLiteral("nativeLog"), call));
    EXPECT_FALSE(ChannelUtils::handleNativeCall(QStringLiteral("unknownCall"), QVariant()));
    EXPECT_EQ(operationLogText(), QString());
}

TEST_F(OperationLog, EmptiesTheFileOnlyAboveTheLimit)
{
    const QString path = PathConstant::operationLogPath();
    LoggerManager::instance().writeOperationLog(QStringLiteral("first"));
    {
        QFile file(path);
        ASSERT_TRUE(file.resize(30720000)); // exactly at the limit
    }
    // A file exactly at the limit is kept, and this entry is appended, which pushes the size above
    // the limit.
    LoggerManager::instance().writeOperationLog(QStringLiteral("kept"));
    EXPECT_GT(QFile(path).size(), 30720000);

    // The file is now above the limit, so this write empties it first and only its own entry
    // remains.
    LoggerManager::instance().writeOperationLog(QStringLiteral("after"));
    const QString text = operationLogText();
    ASSERT_TRUE(kEntry.match(text).hasMatch()) << "only the new entry remains";
    EXPECT_TRUE(text.contains(QStringLiteral(" INFO after\n\n")));
}

TEST_F(OperationLog, DropsEntriesBeforeTheConfigurationDirectoryIsKnown)
{
    // With the configuration path cleared and the manager reset, there is no file to write to. The
    // entry is dropped rather than held back.
    PathConstant::reset();
    LoggerManager::instance().resetForTesting();
    LoggerManager::instance().writeOperationLog(QStringLiteral("too early"));
    EXPECT_TRUE(LoggerManager::instance().readOperationLogs().isEmpty());
    // Setting the directory afterwards does not bring back the dropped entry.
    PathConstant::initWith(tempPath(QStringLiteral("xdg/trevo")));
    EXPECT_TRUE(operationLogText().isEmpty());

    LoggerManager::instance().writeOperationLog(QStringLiteral("now"));
    // The message line plus the empty line after it.
    EXPECT_EQ(LoggerManager::instance().readOperationLogs().size(), 2);
    LoggerManager::instance().clearOperationLogs();
    EXPECT_TRUE(LoggerManager::instance().readOperationLogs().isEmpty());
}

TEST(DateTimeText, AddsMicrosecondsOnlyWhenNotZero)
{
    using namespace std::chrono;
    // A time point with a whole number of milliseconds since the epoch, and one 456 microseconds
    // later.
    const DateTimeText::Clock::time_point exact{milliseconds(1700000000123)};
    const auto withMicros = exact + microseconds(456);
    // 23 characters: the date, 'T', the time and three fractional digits. A nonzero microsecond
    // part adds three more digits, giving 26.
    EXPECT_EQ(DateTimeText::iso(exact).size(), 23);
    EXPECT_TRUE(DateTimeText::iso(exact).endsWith(QStringLiteral(".123")));
    EXPECT_EQ(DateTimeText::iso(withMicros).size(), 26);
    EXPECT_TRUE(DateTimeText::iso(withMicros).endsWith(QStringLiteral(".123456")));
    // The display form puts a space, not 'T', between date and time, at index 10.
    EXPECT_EQ(DateTimeText::display(exact).at(10), QLatin1Char(' '));
    EXPECT_EQ(DateTimeText::epochMillis(exact), 1700000000123);
}
