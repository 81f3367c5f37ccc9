// GeoIP database upkeep against the stand-in's download host: copying the
// shipped database into place, the digest check, the download and the
// promotion at the next start.

#include "app_config.h"
#include "connection/dbutils.h"
#include "connection/geoip_digest.h"
#include "support/service_fixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <optional>

namespace {
// Prefix of the one log line the check writes when it cannot use the published digest; rows match
// it with startsWith because the reason follows the prefix.
const QString kUnusableDigest = QStringLiteral("GeoIP digest unusable, no download and no promotion: ");
// Prefix of the last log line after a download that is not kept; the database in use stays and the
// candidate file is gone.
const QString kDownloadFailed = QStringLiteral("GeoIP download failed, nothing replaced: ");

// Returns an empty array when the file cannot be opened, so a missing file and an empty file
// compare equal in the expectations.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the parent folder first, so it works on a fresh data folder; Truncate lets shorter bytes
// fully replace a longer file. A failing ASSERT_TRUE here returns only from this helper, not from
// the calling test.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The database built into the resources; SetUp asserts it is not empty.
QByteArray shippedDatabase() { return readBytes(QStringLiteral(":/assets/GeoIP2-Country.mmdb")); }

QString digestOf(const QByteArray &bytes)
{
    // Lower-case hex SHA-256, always 64 characters, which is the form the digest rows are built
    // from.
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

class GeoipTest : public ServiceTest {
protected:
    // Each case starts from a reset DBUtils pointed at the test server, with the shipped and
    // published bytes captured for comparison.
    void SetUp() override
    {
        ServiceTest::SetUp();
        // The environment is copied, given the server's origin and set back, so the digest and
        // database requests reach the recorded server.
        Environment env = AppConfig::instance().environment();
        env.geoipOrigin = server.origin();
        AppConfig::instance().setEnvironmentForTesting(env);
        // Clears the singleton's state so no pending promotion or running check leaks between
        // cases.
        DBUtils::instance().resetForTesting();
        shipped = shippedDatabase();
        published = server.state().geoip.database;
        ASSERT_FALSE(shipped.isEmpty());
        ASSERT_FALSE(published.isEmpty());
        // If the shipped and published bytes were equal, the first start would find the versions
        // equal and never download, so the promotion path would go unexercised.
        ASSERT_NE(shipped, published);
    }

    // One start of the client as far as the database goes: the start-up
    // step and the background check it leaves running.
    void start()
    {
        // initMMDB resolves before its background check ends; waiting until isCheckRunning is
        // false makes the files and the log final before any expectation reads them.
        waitFor(DBUtils::instance().initMMDB());
        ASSERT_TRUE(spinUntil([] { return !DBUtils::instance().isCheckRunning(); }));
    }

    // Files and stand-in as a row of a table starts from.
    void arrange(const QByteArray &inUse, const std::optional<QByteArray> &candidate)
    {
        // Both files are removed first, so a candidate left by an earlier row cannot remain when
        // this row passes none.
        QFile::remove(connectPath());
        QFile::remove(downloadPath());
        writeBytes(connectPath(), inUse);
        if (candidate)
            writeBytes(downloadPath(), *candidate);
        // Restores the default geoip state (the published database and its true digest), and
        // clears faults and recorded requests, so downloads() counts only this row.
        server.state().geoip = SandboxGeoip{};
        server.clearFaults();
        server.clearRecordedRequests();
    }

    static QString connectPath() { return DBUtils::dbFilePathConnect(); }
    static QString downloadPath() { return DBUtils::dbFilePathDownload(); }
    // Counts requests for the database itself; digest requests are not included.
    qsizetype downloads() const { return server.recordedRequests(SandboxGeoip::databasePath).size(); }
    // mark is the log size taken before a step, so the result holds only that step's lines.
    QStringList logSince(qsizetype mark) const { return logMessages().mid(mark); }
    // Every database file in the core's folder, temporary ones included.
    static QStringList databaseFiles()
    {
        // The wildcard also matches temporary names that begin like the database, so a leftover
        // temporary file would show up in this list.
        return QDir(QFileInfo(connectPath()).absolutePath()).entryList({QStringLiteral("GeoIP2-Country*")}, QDir::Files);
    }

    QByteArray shipped;
    QByteArray published;
};
} // namespace

TEST(GeoipDigestTest, TakesTheFirstFieldAndAcceptsOnlySixtyFourHexDigits)
{
    // A 64-digit lower-case digest; each row below wraps or corrupts it.
    const QString digest = digestOf("database");
    const struct {
        const char *name;
        QString file;
        QString field;
        std::optional<QString> accepted;
    } rows[] = {
        {"sha256sum line", digest + "  GeoIP2-Country.mmdb\n", digest, digest},
        {"upper case", digest.toUpper() + "  GeoIP2-Country.mmdb\n", digest.toUpper(), digest},
        {"digest alone with a line end", digest + "\n", digest + "\n", digest},
        {"only the first two spaces count", digest + "  a  b", digest, digest},
        {"single space", digest + " GeoIP2-Country.mmdb", digest + " GeoIP2-Country.mmdb", std::nullopt},
        {"binary-mode marker", digest + " *GeoIP2-Country.mmdb", digest + " *GeoIP2-Country.mmdb", std::nullopt},
        {"63 digits", digest.left(63) + "  x", digest.left(63), std::nullopt},
        {"65 digits", digest + "0  x", digest + "0", std::nullopt},
        {"not hexadecimal", QString(64, QLatin1Char('g')) + "  x", QString(64, QLatin1Char('g')), std::nullopt},
        {"leading two spaces", "  " + digest, "", std::nullopt},
        {"empty", "", "", std::nullopt},
    };
    // firstField cuts at the first two-space separator, or returns the whole text, line end
    // included, when there is none; fromDigestFile accepts only exactly 64 hex digits after a
    // trailing line end and returns them in lower case, as the "upper case" row shows.
    for (const auto &row : rows) {
        // SCOPED_TRACE tags each failure with the row name, because every row shares the same
        // expectations.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(GeoipDigest::firstField(row.file), row.field);
        EXPECT_EQ(GeoipDigest::fromDigestFile(row.file), row.accepted);
    }
}

TEST_F(GeoipTest, ANewDatabaseIsDownloadedAtOneStartAndTakesOverAtTheNext)
{
    // First start, nothing on disk: the shipped copy goes in place, the
    // published one differs and becomes the candidate.
    start();
    EXPECT_EQ(readBytes(connectPath()), shipped);
    EXPECT_EQ(readBytes(downloadPath()), published);
    EXPECT_EQ(logMessages(), QStringList({"不存在_dbFilePathConnect，去copy", "copy结束", "不存在上一次下载的db",
                                          "本地db和线上db版本：不一致", "开始下载最新db", "下载DB完成"}));

    // Next start: the candidate still matches the published digest and
    // replaces the database. A connect meanwhile waits for that.
    qsizetype mark = logMessages().size();
    // The second start runs initMMDB alone, without start(), so the check can still be running
    // while the promotion is pending.
    waitFor(DBUtils::instance().initMMDB());
    ASSERT_TRUE(DBUtils::instance().isPromotionPending());
    // A connect copying the database in place waits for the pending promotion; once it resolves,
    // the published bytes are in use and the candidate file is gone.
    waitFor(DBUtils::instance().copyAssetsFile(connectPath(), DBUtils::dbFilePathAssets));
    EXPECT_EQ(readBytes(connectPath()), published);
    EXPECT_FALSE(QFileInfo::exists(downloadPath()));
    ASSERT_TRUE(spinUntil([] { return !DBUtils::instance().isCheckRunning(); }));
    EXPECT_EQ(logSince(mark), QStringList({"存在上一次下载的db", "上次下载的db和线上db版本：一致", "删除_dbFilePathConnect",
                                           "删除_dbFilePathConnect完成", "_dbFilePathConnect改名——开始",
                                           "_dbFilePathConnect改名——完成"}));

    // A third start finds nothing new.
    mark = logMessages().size();
    // arrange is never called in this test, so the recorded requests add up over all three starts;
    // one download in total shows the third start fetched nothing.
    start();
    EXPECT_EQ(logSince(mark), QStringList({"不存在上一次下载的db", "本地db和线上db版本：一致"}));
    EXPECT_EQ(downloads(), 1);
    EXPECT_EQ(databaseFiles(), QStringList{"GeoIP2-Country.mmdb"});
}

TEST_F(GeoipTest, AnUnusableDigestNeitherDownloadsNorPromotes)
{
    // The true sha256sum line of the published database; line.left(64) is its digest alone and
    // line.left(63) drops the last digit.
    const QByteArray line = SandboxGeoip::sha256sumLine(server.state().geoip.database);
    const struct {
        const char *name;
        QByteArray digestFile;
        int status; // of an injected answer; 0 serves the file
    } rows[] = {
        {"single space", line.left(64) + " GeoIP2-Country.mmdb\n", 0},
        {"truncated digest", line.left(63) + "  GeoIP2-Country.mmdb\n", 0},
        {"not a digest", "<html><body>Maintenance</body></html>", 0},
        {"empty file", "", 0},
        {"HTTP 500", line, 500},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // A candidate that the true digest would promote.
        arrange(shipped, published);
        server.state().geoip.digestFile = row.digestFile;
        // The HTTP 500 row keeps the correct digest file but injects an error status on the digest
        // path, so only the status makes it unusable.
        if (row.status != 0) {
            SandboxFault fault;
            fault.path = SandboxGeoip::digestPath;
            fault.status = row.status;
            server.injectFault(fault);
        }
        const qsizetype mark = logMessages().size();
        start();
        EXPECT_EQ(readBytes(connectPath()), shipped);
        EXPECT_EQ(readBytes(downloadPath()), published);
        EXPECT_EQ(downloads(), 0);
        const QStringList lines = logSince(mark);
        // Exactly one line: the check stops right after reading the digest and logs nothing about
        // versions or downloads.
        ASSERT_EQ(lines.size(), 1) << lines.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(lines.first().startsWith(kUnusableDigest)) << lines.first().toStdString();
    }
}

TEST_F(GeoipTest, FailedOrMismatchedDownloadsLeaveTheDatabaseInUse)
{
    const struct {
        const char *name;
        std::optional<QByteArray> candidateBefore;
        std::function<void(SandboxServer &)> fault;
        std::optional<QByteArray> candidateAfter; // empty: the published bytes
        bool downloadFails;
    } rows[] = {
        {"body breaks off halfway", std::nullopt, [](SandboxServer &s) { s.state().geoip.truncatedDownloads = 1; },
         std::nullopt, true},
        {"HTTP 503", std::nullopt,
         [](SandboxServer &s) {
             SandboxFault fault;
             fault.path = SandboxGeoip::databasePath;
             fault.status = 503;
             s.injectFault(fault);
         },
         std::nullopt, true},
        {"bytes differ from the published digest", std::nullopt,
         [](SandboxServer &s) { s.state().geoip.digestFile = SandboxGeoip::sha256sumLine("another database"); },
         std::nullopt, true},
        {"candidate of an earlier run with another digest", QByteArray("an older candidate"), [](SandboxServer &) {},
         QByteArray(), false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        arrange(shipped, row.candidateBefore);
        row.fault(server);
        const qsizetype mark = logMessages().size();
        start();
        EXPECT_EQ(readBytes(connectPath()), shipped);
        // One request in every row: a failed download is not retried during the same start.
        EXPECT_EQ(downloads(), 1);
        const QStringList lines = logSince(mark);
        // A failed download leaves no candidate, no completion line and no temporary file next to
        // the database.
        if (row.downloadFails) {
            EXPECT_FALSE(QFileInfo::exists(downloadPath()));
            EXPECT_TRUE(lines.last().startsWith(kDownloadFailed)) << lines.last().toStdString();
            EXPECT_FALSE(lines.contains(QStringLiteral("下载DB完成")));
            EXPECT_EQ(databaseFiles(), QStringList{"GeoIP2-Country.mmdb"}); // no temporary file left
        } else {
            EXPECT_EQ(readBytes(downloadPath()), published);
            EXPECT_EQ(lines, QStringList({"存在上一次下载的db", "上次下载的db和线上db版本：不一致", "开始下载最新db",
                                          "下载DB完成"}));
        }
    }
}

TEST_F(GeoipTest, AnEmptyDatabaseFileCountsAsMissing)
{
    // The core's copy: refilled from the shipped one.
    writeBytes(connectPath(), {});
    // copyAssetsFile treats an empty database as missing and copies the shipped one over it.
    waitFor(DBUtils::instance().copyAssetsFile(connectPath(), DBUtils::dbFilePathAssets));
    EXPECT_EQ(readBytes(connectPath()), shipped);
    EXPECT_EQ(logMessages(), QStringList({"不存在_dbFilePathConnect，去copy", "copy结束"}));

    // An empty candidate is no candidate, even when an empty file is what is
    // published: it never replaces the database, and no empty download is kept.
    writeBytes(downloadPath(), {});
    // With an empty published database, the digest published is that of empty bytes, which the
    // empty candidate matches; it is still not promoted.
    server.state().geoip.database.clear();
    const qsizetype mark = logMessages().size();
    start();
    EXPECT_EQ(readBytes(connectPath()), shipped);
    EXPECT_FALSE(QFileInfo::exists(downloadPath()));
    const QStringList lines = logSince(mark);
    // Four lines: no candidate, a version mismatch with the shipped copy, the download start, and
    // the failure, because an empty body is not kept.
    ASSERT_EQ(lines.size(), 4) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(lines.mid(0, 3), QStringList({"不存在上一次下载的db", "本地db和线上db版本：不一致", "开始下载最新db"}));
    EXPECT_TRUE(lines[3].startsWith(kDownloadFailed)) << lines[3].toStdString();
}
