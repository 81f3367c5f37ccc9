// Log archives: rotation between "log1.zip" and "log2.zip", what is emptied,
// failures that must empty nothing, and the start-up threshold.

#include "config/path_constant.h"
#include "support/test_support.h"
#include "tools/log_utils.h"
#include "tools/logger/logger_manager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>
#include <vector>
#include <zip.h>

namespace {
using Entries = std::vector<std::pair<QString, QByteArray>>;

// The entries of an archive in their order, read back with libzip.
Entries readZip(const QString &path)
{
    Entries entries;
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive) {
        // On failure the test is marked failed and an empty list is returned, so comparisons
        // against expected entries fail as well.
        ADD_FAILURE() << "cannot open " << path.toStdString() << " (libzip error " << error << ")";
        return entries;
    }
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, zip_uint64_t(i), 0, &stat);
        // Every entry must be stored deflated.
        EXPECT_EQ(stat.comp_method, ZIP_CM_DEFLATE) << stat.name;
        // The buffer is sized to the uncompressed size, and the read must return exactly that many
        // bytes.
        QByteArray bytes(qsizetype(stat.size), '\0');
        zip_file_t *file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        EXPECT_EQ(zip_fread(file, bytes.data(), stat.size), zip_int64_t(stat.size));
        zip_fclose(file);
        entries.emplace_back(QString::fromUtf8(stat.name), bytes);
    }
    zip_close(archive);
    return entries;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A missing file reads as empty, just like an emptied one; tests that need to tell them apart
    // check existence separately.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // ASSERT in a void helper returns only from the helper; the calling test goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

class LogUtilsTest : public TrevoTest {
protected:
    QString dir() const { return LogUtils::logDirPath(); }
    QString archive(const QString &name) const { return QDir(dir()).filePath(name); }

    // Fills the four sources with texts marked by `round`; the operation log through its own file.
    void fillSources(int round)
    {
        // The round number marks each text so archive contents can be matched to their round; the
        // configuration is the same every round because it is never emptied.
        writeFile(PathConstant::vpnLogFilePath(), "core " + QByteArray::number(round) + "\n");
        writeFile(PathConstant::configFilePath(), "{\"mixed-port\": 7890}");
        writeFile(PathConstant::iosTunnelMemoryLogPath(), "tunnel " + QByteArray::number(round));
        // The operation log text ends in a blank line, as a logged entry does.
        writeFile(PathConstant::operationLogPath(), "operation " + QByteArray::number(round) + "\n\n");
    }
    Entries expectedEntries(int round) const
    {
        // readZip keeps archive order, so the entry order is checked as well: core log,
        // configuration, tunnel log, operation log.
        return {{QStringLiteral("vpnLog.log"), "core " + QByteArray::number(round) + "\n"},
                {QStringLiteral("config.yaml"), "{\"mixed-port\": 7890}"},
                {QStringLiteral("VPNMemoryLog"), "tunnel " + QByteArray::number(round)},
                {QStringLiteral("operation.txt"), "operation " + QByteArray::number(round) + "\n\n"}};
    }
    static bool ownerOnly(const QString &path)
    {
        const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                            QFile::WriteOther | QFile::ExeOther;
        const auto permissions = QFile::permissions(path);
        // The owner must be able to read, and no group or other bit may be set.
        return (permissions & QFile::ReadOwner) && !(permissions & others);
    }
};
} // namespace

TEST_F(LogUtilsTest, ThreeRoundsRotateAndEmptyAllButTheConfiguration)
{
    // Rows: what exists after each round (the older archive holds round N-1).
    const struct {
        int round;
        std::optional<int> olderHolds;
        std::optional<int> newerHolds;
    } rounds[] = {{1, 1, std::nullopt}, {2, 1, 2}, {3, 2, 3}};
    for (const auto &r : rounds) {
        fillSources(r.round);
        ASSERT_TRUE(waitFor(LogUtils::instance().addZip())) << "round " << r.round;

        ASSERT_TRUE(QFileInfo::exists(archive(QStringLiteral("log1.zip")))) << "round " << r.round;
        EXPECT_EQ(readZip(archive(QStringLiteral("log1.zip"))), expectedEntries(*r.olderHolds)) << "round " << r.round;
        EXPECT_EQ(QFileInfo::exists(archive(QStringLiteral("log2.zip"))), r.newerHolds.has_value());
        if (r.newerHolds) {
            EXPECT_EQ(readZip(archive(QStringLiteral("log2.zip"))), expectedEntries(*r.newerHolds)) << "round " << r.round;
        }

        EXPECT_TRUE(ownerOnly(archive(QStringLiteral("log1.zip"))));
        // Both logs are emptied while the configuration keeps its content.
        EXPECT_EQ(readFile(PathConstant::vpnLogFilePath()), QByteArray());
        EXPECT_EQ(readFile(PathConstant::iosTunnelMemoryLogPath()), QByteArray());
        EXPECT_EQ(readFile(PathConstant::configFilePath()), QByteArray("{\"mixed-port\": 7890}"));
        // Only the rotation's own entry, written after the emptying.
        EXPECT_FALSE(readFile(PathConstant::operationLogPath()).contains("operation"));
        // No partial archive is left behind, hidden entries included.
        EXPECT_EQ(QDir(dir()).entryList({QStringLiteral("*.part")}, QDir::AllEntries | QDir::Hidden), QStringList());
    }
}

TEST_F(LogUtilsTest, EntriesWrittenDuringARotationStayInTheLog)
{
    fillSources(1);
    // The task is started but not awaited yet; since the sources are read before it first waits,
    // the line written next falls after that snapshot.
    Task<bool> rotation = LogUtils::instance().addZip(); // the sources are read before it first waits
    writeOperationLog(QStringLiteral("written meanwhile"));
    ASSERT_TRUE(waitFor(std::move(rotation)));

    const QByteArray log = readFile(PathConstant::operationLogPath());
    EXPECT_FALSE(log.contains("operation 1"));
    // The entry written in the meantime survives the emptying; only the snapshot's content is
    // removed.
    EXPECT_TRUE(log.contains("INFO written meanwhile\n\n"));
    EXPECT_EQ(readZip(archive(QStringLiteral("log1.zip"))), expectedEntries(1));
}

TEST_F(LogUtilsTest, MissingFilesAreLeftOutAndNoFilesStillWriteAnArchive)
{
    // With the operation log removed and no other source written in this case, the first archive
    // has no entries.
    QFile::remove(PathConstant::operationLogPath());
    ASSERT_TRUE(waitFor(LogUtils::instance().addZip()));
    // The rotation's own log line is the only source that exists from now on.
    EXPECT_EQ(readZip(archive(QStringLiteral("log1.zip"))), Entries());

    writeFile(PathConstant::vpnLogFilePath(), "core only");
    ASSERT_TRUE(waitFor(LogUtils::instance().addZip()));
    const Entries second = readZip(archive(QStringLiteral("log2.zip")));
    // The second archive holds the core log and the operation log, which now contains the first
    // rotation's own line; the configuration and tunnel log do not exist.
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[0], std::make_pair(QStringLiteral("vpnLog.log"), QByteArray("core only")));
    // Only the name is checked, because the line's content includes a timestamp.
    EXPECT_EQ(second[1].first, QStringLiteral("operation.txt"));
}

TEST_F(LogUtilsTest, AFailedStepEmptiesNothing)
{
    // Each row blocks one step with a folder where a file must go or be removed.
    const struct {
        const char *why;
        QStringList archivesBefore;
        QString blocked; // made a non-empty folder
    } cases[] = {
        {"the new archive cannot be written", {}, QStringLiteral("log1.zip.part")},
        {"the older archive cannot be deleted", {QStringLiteral("log2.zip")}, QStringLiteral("log1.zip")},
    };
    for (const auto &c : cases) {
        // Each row starts from a clean log folder.
        QDir(dir()).removeRecursively();
        QDir().mkpath(dir());
        for (const QString &name : c.archivesBefore)
            writeFile(archive(name), "earlier archive");
        // A file inside makes the folder non-empty, so the step that must write or delete at that
        // path fails.
        QDir().mkpath(archive(c.blocked) + QStringLiteral("/inside"));
        fillSources(7);

        // The failure comes back as false rather than as an exception.
        EXPECT_FALSE(waitFor(LogUtils::instance().addZip())) << c.why;

        EXPECT_EQ(readFile(PathConstant::vpnLogFilePath()), QByteArray("core 7\n")) << c.why;
        EXPECT_EQ(readFile(PathConstant::iosTunnelMemoryLogPath()), QByteArray("tunnel 7")) << c.why;
        // startsWith, because the failure may append its own entry to the operation log.
        EXPECT_TRUE(readFile(PathConstant::operationLogPath()).startsWith("operation 7\n\n")) << c.why;
        for (const QString &name : c.archivesBefore)
            EXPECT_EQ(readFile(archive(name)), QByteArray("earlier archive")) << c.why;
        EXPECT_TRUE(QFileInfo(archive(c.blocked)).isDir()) << c.why;
        // No partial second archive is left behind either.
        EXPECT_FALSE(QFileInfo::exists(archive(QStringLiteral("log2.zip.part")))) << c.why;
    }
}

TEST_F(LogUtilsTest, StartUpRotatesFromTheThresholdOn)
{
    const struct {
        qint64 total;
        bool rotates;
    } cases[] = {{LogUtils::kMaxSize - 1, false}, {LogUtils::kMaxSize, true}};
    for (const auto &c : cases) {
        QDir(dir()).removeRecursively();
        QDir().mkpath(dir());
        writeFile(PathConstant::configFilePath(), "{}");
        writeFile(PathConstant::vpnLogFilePath(), "");
        // The operation log makes up the rest (sparse: nothing is written).
        QFile operation(PathConstant::operationLogPath());
        ASSERT_TRUE(operation.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The total minus the two bytes of the "{}" configuration; the empty core log adds
        // nothing.
        ASSERT_TRUE(operation.resize(c.total - 2));
        operation.close();
        ASSERT_EQ(LogUtils::logFilesSize(), c.total);

        // A 60 s limit instead of the default 15 s, because rotating a log of about kMaxSize bytes
        // can take longer.
        waitFor(LogUtils::instance().init(), 60000);

        EXPECT_EQ(QFileInfo::exists(archive(QStringLiteral("log1.zip"))), c.rotates) << c.total;
        // After a rotation the operation log holds only the new entry, well under 1000 bytes.
        EXPECT_EQ(QFileInfo(PathConstant::operationLogPath()).size() < 1000, c.rotates) << c.total;
    }
}

TEST(LogPackageName, LocalTimeWithoutLeadingZeros)
{
    std::tm early{};
    // tm_year counts from 1900 and tm_mon from 0. The name puts year, month, day, hour, minute and
    // second together without zero padding, so month 1, day 5 at 3:04:09 ends in "15349".
    early.tm_year = 2024 - 1900;
    early.tm_mon = 0;
    early.tm_mday = 5;
    early.tm_hour = 3;
    early.tm_min = 4;
    early.tm_sec = 9;
    EXPECT_EQ(LogUtils::packageName(early), QStringLiteral("logs_202415349.zip"));
    std::tm late = early;
    late.tm_mon = 11;
    late.tm_mday = 31;
    late.tm_hour = 23;
    late.tm_min = 59;
    late.tm_sec = 58;
    EXPECT_EQ(LogUtils::packageName(late), QStringLiteral("logs_20241231235958.zip"));
}
