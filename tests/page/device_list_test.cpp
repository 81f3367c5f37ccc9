// The device list: this device first, removal of another device through the
// confirmation dialog, failures, and the age of a sign-in.

#include "config/path_constant.h"
#include "global/global_state.h"
#include "page/device_list/device_list_logic.h"
#include "sandbox_seed.h"
#include "session/user_utils.h"
#include "support/service_fixture.h"
#include "tools/dialog_utils.h"
#include "tools/file_utils.h"
#include "tools/toast_utils.h"
#include "internationalization/message.h"
#include "tools/utils.h"

#include <QDateTime>

namespace {
// Tests how DeviceListLogic orders and shows the devices, removes another device after a
// confirmation dialog and keeps its list when a request fails, and how Utils::calLastSignIn words
// a sign-in's age. The DeviceListTest fixture signs in and reads this device's code from the ID
// file; ordering uses that code to put this device first. names() reads the display rows, and
// failure() builds a 500 response for one path and method. kList and kOffline are the service
// paths of the list and of the removal.
const QString kList = QStringLiteral("/norvale/api/device/list");
const QString kOffline = QStringLiteral("/norvale/api/base/clientUser/V2Offline");

// Builds a record with only code, ID and isCurrent set; the flag plays the value the service sent.
DeviceListResponseData device(const char *code, const char *id, bool serviceMarkedCurrent = false)
{
    DeviceListResponseData d;
    d.code = QString::fromLatin1(code);
    d.deviceID = QString::fromLatin1(id);
    d.isCurrent = serviceMarkedCurrent;
    return d;
}

// Writes each device as its code plus a star when isCurrent is set, so one list shows both the
// order and which entry is marked current.
QStringList codes(const QList<DeviceListResponseData> &devices)
{
    QStringList out;
    for (const auto &d : devices)
        out << *d.code + (d.isCurrent.value_or(false) ? QStringLiteral("*") : QString());
    return out;
}

class DeviceListTest : public ServiceTest {
protected:
    // The global state is initialised before signIn. This device's code is then read and must be
    // non-empty, since every ordering check depends on it.
    void SetUp() override
    {
        ServiceTest::SetUp();
        GlobalState::instance().init();
        ASSERT_TRUE(signIn());
        thisDevice = FileUtils::readFile(PathConstant::norvaleIDFilePath());
        ASSERT_FALSE(thisDevice.isEmpty());
    }
    QStringList names()
    {
        QStringList out;
        for (const QVariant &row : logic.state().rows())
            out << row.toMap().value("name").toString();
        return out;
    }
    // Answers 500 with a raw JSON envelope whose msg is the given text, which may be empty, so the
    // logic's fallback for an empty message can be reached.
    static SandboxFault failure(const QString &path, QByteArray method, QString msg)
    {
        SandboxFault fault;
        fault.method = std::move(method);
        fault.path = path;
        fault.status = 500;
        // An envelope whose message is empty: the stand-in's own envelope always has one.
        fault.rawBody = QByteArray(R"({"code":"ERR_SANDBOX","msg":")") + msg.toUtf8() +
                        QByteArray(R"(","success":false,"data":null,"requestId":"r1"})");
        fault.rawContentType = "application/json; charset=utf-8";
        return fault;
    }
    QString thisDevice;
    DeviceListLogic logic;
};
} // namespace

// ordered moves the first entry whose code equals the given one to the front and marks it current,
// keeps the others in service order, and clears a current flag the service set elsewhere. Two rows
// show this: in "listed twice" the second "me" stays unmarked in place, and in "not in the list"
// a's flag is dropped.
TEST(DeviceListOrder, ThisDeviceFirstOthersInTheServiceOrder)
{
    struct Case {
        const char *name;
        QList<DeviceListResponseData> devices;
        QStringList expected;
    };
    const Case cases[] = {
        {"this device last", {device("a", "1"), device("b", "2"), device("me", "3")}, {"me*", "a", "b"}},
        {"this device first", {device("me", "1"), device("a", "2")}, {"me*", "a"}},
        {"not in the list", {device("a", "1", true), device("b", "2")}, {"a", "b"}},
        {"listed twice", {device("a", "1"), device("me", "2"), device("me", "3")}, {"me*", "a", "me"}},
        {"empty", {}, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(codes(DeviceListLogic::ordered(c.devices, QStringLiteral("me"))), c.expected) << c.name;
}

TEST_F(DeviceListTest, LoadsWithThisDeviceFirst)
{
    // onReady starts the load without being awaited, so the test spins until the list fills.
    logic.onReady();
    ASSERT_TRUE(spinUntil([&] { return !logic.state().deviceList().isEmpty(); }, 5000));
    // The list request carries the signed-in token in the x-token header.
    EXPECT_EQ(server.recordedRequests(kList).last().header("x-token"), UserUtils::getToken().toUtf8());
    const auto &devices = logic.state().deviceList();
    ASSERT_EQ(devices.size(), 3);
    EXPECT_EQ(*devices[0].code, thisDevice);
    EXPECT_TRUE(devices[0].isCurrent.value_or(false));
    EXPECT_EQ(names().mid(1), (QStringList{"Office-PC", "Pixel 8"}));
    const QVariantList rows = logic.state().rows();
    // Each row's loggedTime is the calLastSignIn text for that device. This device has just signed
    // in, so its age is zero minutes.
    EXPECT_EQ(rows[0].toMap().value("loggedTime"), QStringLiteral("Logged in 0 minutes ago"));
    EXPECT_EQ(rows[1].toMap().value("loggedTime"), QStringLiteral("Logged in 3 days ago"));
    EXPECT_EQ(rows[2].toMap().value("loggedTime"), QStringLiteral("Logged in 1 months ago"));
    EXPECT_EQ(DialogUtils::instance().overlayCount(), 0);
}

TEST_F(DeviceListTest, RemovingAnotherDeviceAsksFirstThenReloads)
{
    waitFor(logic.getDeviceList());
    const QString pixelId = *logic.state().deviceList()[2].deviceID;

    // After ordering, index 0 is this device, so tapping it opens no dialog.
    logic.tapRemove(0); // this device cannot be removed from here
    EXPECT_EQ(DialogUtils::instance().overlayCount(), 0);

    logic.tapRemove(2);
    ASSERT_EQ(DialogUtils::instance().topKind(), DialogUtils::Kind::confirm);
    EXPECT_EQ(DialogUtils::instance().topText(), QStringLiteral("Are you sure to kick off the device selected?"));
    DialogUtils::instance().press(DialogUtils::instance().topId(), QStringLiteral("cancel"));
    // drainEvents gives any queued removal time to be recorded before the empty check, so
    // cancelling is shown to send nothing.
    drainEvents(50);
    EXPECT_TRUE(server.recordedRequests(kOffline).isEmpty());

    logic.tapRemove(2);
    DialogUtils::instance().press(DialogUtils::instance().topId(), QStringLiteral("confirm"));
    // Confirming removes the device and reloads the list; the wait ends when only two devices
    // remain.
    ASSERT_TRUE(spinUntil([&] { return logic.state().deviceList().size() == 2; }, 5000));
    EXPECT_EQ(names().mid(1), QStringList{"Office-PC"});
    EXPECT_EQ(DialogUtils::instance().overlayCount(), 0);

    // The removal puts the token in its body, not in a header. flag must be the first key, with
    // value xtoken, and deviceIds holds the removed ID as an integer rather than the string it is
    // stored as.
    const auto request = server.recordedRequests(kOffline).last();
    EXPECT_FALSE(request.hasHeader("x-token"));
    const Json body = Json::parse(request.body.toStdString());
    ASSERT_EQ(body.size(), 3u);
    EXPECT_EQ(body.begin().key(), "flag");
    EXPECT_EQ(body["flag"], "xtoken");
    EXPECT_EQ(QString::fromStdString(body["token"].get<std::string>()), UserUtils::getToken());
    ASSERT_TRUE(body["deviceIds"].is_array() && body["deviceIds"][0].is_number_integer());
    EXPECT_EQ(body["deviceIds"][0].get<qint64>(), pixelId.toLongLong());
}

// Each row makes the next request on one path fail with 500. The toast is the envelope's message,
// or "error" when that is empty. The list stays as it was, and no overlay is left open.
TEST_F(DeviceListTest, FailuresKeepTheListAndSayWhy)
{
    waitFor(logic.getDeviceList());
    const auto before = logic.state().deviceList();
    struct Case {
        const char *name;
        QString path;
        QByteArray method;
        QString msg;
        QString toast;
    };
    const Case cases[] = {
        {"list, no message", kList, "GET", QString(), QStringLiteral("error")},
        {"list, a message", kList, "GET", QStringLiteral("Try later"), QStringLiteral("Try later")},
        {"removal, no message", kOffline, "POST", QString(), QStringLiteral("error")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ToastUtils::instance().resetForTesting();
        server.injectFault(failure(c.path, c.method, c.msg));
        if (c.path == kList)
            waitFor(logic.getDeviceList());
        else
            waitFor(logic.removeDevice(before[1]));
        EXPECT_EQ(toasts(), QStringList{c.toast});
        EXPECT_EQ(logic.state().deviceList(), before);
        EXPECT_EQ(DialogUtils::instance().overlayCount(), 0);
    }
}

// calLastSignIn gives the gap from the login time to now in the largest unit that fits, rounded
// down. The rows fit 30-day months and 365-day years: 45 days gives 1 months, 364 days gives 12
// months, 400 days gives 1 years. Login times given in seconds are read as seconds, and times
// ahead of now give 0 minutes.
TEST(LastSignIn, AgeTable)
{
    // The locale is fixed so the English unit words are produced.
    Messages::setLocaleName(QStringLiteral("en_US"));
    // now is passed in explicitly, so the expected texts do not depend on the machine clock.
    const qint64 now = QDateTime(QDate(2024, 6, 1), QTime(12, 0)).toMSecsSinceEpoch();
    constexpr qint64 second = 1000, minute = 60 * second, hour = 60 * minute, day = 24 * hour;
    struct Case {
        qint64 loginDate;
        const char *text;
    };
    const Case cases[] = {
        {now - 59 * second, "0 minutes"},
        {now - 61 * minute, "1 hours"},
        {now - 23 * hour, "23 hours"},
        {now - 29 * day, "29 days"},
        {now - 45 * day, "1 months"},
        {now - 364 * day, "12 months"},
        {now - 400 * day, "1 years"},
        {(now - 3 * day) / 1000, "3 days"},   // in seconds
        {(now - 90 * second) / 1000, "1 minutes"},
        {now + 5 * hour, "0 minutes"},        // a clock ahead of ours
        {(now + 2 * day) / 1000, "0 minutes"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Utils::calLastSignIn(c.loginDate, now), QString::fromLatin1(c.text)) << c.loginDate;
}
