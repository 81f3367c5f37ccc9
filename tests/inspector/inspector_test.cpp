// The inspector on a small scene: what a script sees (list, query, text,
// state), what it can do (click, type, screenshot) and what it is refused.
#if defined(TREVO_INSPECTOR)

#include "inspector/inspector_connection.h"
#include "support/qml_window_test.h"

#include "global/global_state.h"
#include "inspector/inspector.h"
#include "tools/navigator.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>

#include <memory>

namespace {
// Each refusal rule has its item: offButton is disabled, hiddenButton and one twin sit in an
// invisible parent, and fadedLink has opacity 0. A click that reaches any of them adds 100, so a
// wrong click shows in clicks().
const QByteArray kScene = R"(
import QtQuick
import QtQuick.Controls

Window {
    id: root
    width: 320; height: 300
    color: "white"
    property int clicks: 0
    property string edited: ""

    Column {
        x: 40; y: 60
        spacing: 10
        Button { objectName: "pressButton"; text: "Press"; onClicked: root.clicks += 1 }
        TextField { objectName: "nameField"; width: 200; placeholderText: "Name"; onTextEdited: root.edited = text }
        Text { objectName: "caption"; text: "Clicks: " + root.clicks }
        // A labelled field made of several items, as the client's input widgets are.
        Row {
            objectName: "labelledField"
            spacing: 8
            Text { text: "E-mail"; anchors.verticalCenter: parent.verticalCenter }
            TextField { width: 150; onTextEdited: root.edited = text }
        }
        Button { objectName: "offButton"; text: "Off"; enabled: false; onClicked: root.clicks += 100 }
        // A hidden screen kept alive below the visible one, as the root view does.
        Item {
            visible: false
            width: 1; height: 1
            Button { objectName: "hiddenButton"; onClicked: root.clicks += 100 }
            Text { objectName: "twin"; text: "hidden twin" }
        }
        Text { objectName: "twin"; text: "shown twin" }
        // Keeps its place while hidden.
        Text {
            objectName: "fadedLink"; text: "Faded"; opacity: 0
            MouseArea { anchors.fill: parent; onClicked: root.clicks += 100 }
        }
    }
}
)";

// SetUp opens the scene, starts the inspector on the window and reads port and token from
// inspector.json in the config folder. It then connects, so the file must already exist when
// startIfEnabled returns.
class InspectorTest : public QmlWindowTest {
protected:
    void SetUp() override
    {
        QmlWindowTest::SetUp();
        openWindowFrom(kScene, QUrl(QStringLiteral("qrc:/inspector_test/Scene.qml")));
        ASSERT_TRUE(m_window);
        Inspector::startIfEnabled(m_window.get());
        QFile file(infoPath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << infoPath().toStdString();
        info = QJsonDocument::fromJson(file.readAll()).object();
        // The connection waits up to 5 s for the socket; the assertion after it stops the test if
        // that failed.
        connection = std::make_unique<InspectorConnection>(quint16(info.value(QStringLiteral("port")).toInt()),
                                                           info.value(QStringLiteral("token")).toString());
        ASSERT_TRUE(connection->isConnected());
    }
    void TearDown() override
    {
        // The connection is closed first, while the window and inspector still exist, then the
        // base teardown runs.
        connection.reset();
        QmlWindowTest::TearDown();
    }

    QString infoPath() const { return QDir(configDir()).filePath(QStringLiteral("inspector.json")); }
    int clicks() const { return m_window->property("clicks").toInt(); }
    QJsonObject call(const QString &command, QJsonObject fields = {}) { return connection->call(command, std::move(fields)); }
    // Returns the first listed item with that name, or an empty object, so a missing item fails
    // the field checks instead of crashing.
    static QJsonObject named(const QJsonArray &items, const QString &name)
    {
        for (const QJsonValue &item : items)
            if (item[QStringLiteral("name")] == name)
                return item.toObject();
        return {};
    }

    QJsonObject info;
    std::unique_ptr<InspectorConnection> connection;
};
} // namespace

TEST_F(InspectorTest, TheInformationFileIsOwnerOnlyAndGoesWithTheWindow)
{
    // Only read and write for the owner: QFile reports the current owner's rights under both the
    // Owner and User flags.
    EXPECT_EQ(QFile(infoPath()).permissions(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    EXPECT_EQ(info.value(QStringLiteral("pid")).toInteger(), QCoreApplication::applicationPid());
    // The token is 64 lowercase hexadecimal characters, and the peer check shows the connection is
    // on loopback.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(info.value(QStringLiteral("token")).toString()).hasMatch());
    EXPECT_GT(info.value(QStringLiteral("port")).toInt(), 0);
    EXPECT_EQ(connection->socket().peerAddress(), QHostAddress(QHostAddress::LocalHost));

    // Closing the window removes the file; drainEvents gives the pending events time to run before
    // the check.
    connection.reset();
    m_window.reset();
    drainEvents(20);
    EXPECT_FALSE(QFile::exists(infoPath()));
}

TEST_F(InspectorTest, RefusedAndMalformedLinesGetAnErrorAndTheConnectionGoesOn)
{
    const QString token = info.value(QStringLiteral("token")).toString();
    // A token of the right length that does not match.
    const QString otherToken = QString(64, QLatin1Char('0'));
    // Each line must get ok false and an error starting with the given text. The empty error marks
    // the one valid line, whose answer must carry the button text and echo id 7.
    const struct {
        QByteArray line;
        const char *error;
    } cases[] = {
        {"{not json", "not a JSON object"},
        {"[1,2]", "not a JSON object"},
        {R"({"cmd":"state"})", "bad token"},
        {QStringLiteral(R"({"cmd":"state","token":"%1"})").arg(otherToken).toUtf8(), "bad token"},
        {QStringLiteral(R"({"cmd":"state","token":"%1"})").arg(token.left(63)).toUtf8(), "bad token"},
        {QStringLiteral(R"({"cmd":"launch","token":"%1"})").arg(token).toUtf8(), "unknown command: launch"},
        {QStringLiteral(R"({"cmd":"click","token":"%1"})").arg(token).toUtf8(), "\"name\" is missing"},
        {QStringLiteral(R"({"cmd":"click","name":"nowhere","token":"%1"})").arg(token).toUtf8(), "no item named nowhere"},
        {QStringLiteral(R"({"cmd":"text","name":"pressButton","token":"%1","id":7})").arg(token).toUtf8(), ""},
    };
    for (const auto &c : cases) {
        const QJsonObject answer = connection->sendLine(c.line);
        if (*c.error == '\0') {
            EXPECT_EQ(answer.value(QStringLiteral("text")).toString(), QStringLiteral("Press")) << c.line.toStdString();
            EXPECT_EQ(answer.value(QStringLiteral("id")).toInt(), 7);
            continue;
        }
        EXPECT_EQ(answer.value(QStringLiteral("ok")), QJsonValue(false)) << c.line.toStdString();
        EXPECT_TRUE(answer.value(QStringLiteral("error")).toString().startsWith(QLatin1String(c.error)))
            << c.line.toStdString() << " -> " << answer.value(QStringLiteral("error")).toString().toStdString();
    }
    // None of these lines clicked anything.
    EXPECT_EQ(clicks(), 0);

    // A script that goes away in the middle of a line leaves nothing behind.
    {
        // Sends half a line and then disconnects when the block ends; the first connection must
        // still get an answer to state afterwards.
        InspectorConnection broken(quint16(info.value(QStringLiteral("port")).toInt()), token);
        broken.socket().write(R"({"token":")");
        broken.socket().flush();
        drainEvents(50);
    }
    drainEvents(50);
    EXPECT_EQ(call(QStringLiteral("state")).value(QStringLiteral("ok")), QJsonValue(true));

    // An endless line is cut off rather than buffered.
    InspectorConnection flooding(quint16(info.value(QStringLiteral("port")).toInt()), token);
    // 1100 KiB with no newline: the answer is "line too long", and the server then closes this
    // connection.
    const QJsonObject cutOff = flooding.sendLine(QByteArray(1100 * 1024, 'x'));
    EXPECT_EQ(cutOff.value(QStringLiteral("error")).toString(), QStringLiteral("line too long"));
    EXPECT_TRUE(spinUntil([&] { return !flooding.isConnected(); }, 5000));
}

TEST_F(InspectorTest, ListAndQueryDescribeTheNamedItemsInWindowCoordinates)
{
    const QJsonObject answer = call(QStringLiteral("list"));
    ASSERT_EQ(answer.value(QStringLiteral("ok")), QJsonValue(true));
    const QJsonArray items = answer.value(QStringLiteral("items")).toArray();

    const QJsonObject button = named(items, QStringLiteral("pressButton"));
    QQuickItem *buttonItem = item(QStringLiteral("pressButton"));
    // The button's rectangle in scene coordinates, worked out here to compare with what list
    // reports.
    const QRectF scene = buttonItem->mapRectToScene(QRectF(0, 0, buttonItem->width(), buttonItem->height()));
    EXPECT_EQ(button.value(QStringLiteral("type")).toString(), QStringLiteral("Button"));
    EXPECT_EQ(button.value(QStringLiteral("text")).toString(), QStringLiteral("Press"));
    EXPECT_EQ(button.value(QStringLiteral("visible")), QJsonValue(true));
    EXPECT_EQ(button.value(QStringLiteral("enabled")), QJsonValue(true));
    EXPECT_DOUBLE_EQ(button.value(QStringLiteral("x")).toDouble(), 40.0);
    EXPECT_DOUBLE_EQ(button.value(QStringLiteral("y")).toDouble(), 60.0);
    EXPECT_DOUBLE_EQ(button.value(QStringLiteral("width")).toDouble(), scene.width());
    EXPECT_DOUBLE_EQ(button.value(QStringLiteral("height")).toDouble(), scene.height());
    EXPECT_EQ(scene.topLeft(), QPointF(40, 60)); // window coordinates, not the item's own
    EXPECT_EQ(named(items, QStringLiteral("nameField")).value(QStringLiteral("type")).toString(), QStringLiteral("TextField"));
    EXPECT_EQ(named(items, QStringLiteral("caption")).value(QStringLiteral("type")).toString(), QStringLiteral("Text"));
    EXPECT_EQ(named(items, QStringLiteral("offButton")).value(QStringLiteral("enabled")), QJsonValue(false));
    EXPECT_EQ(named(items, QStringLiteral("hiddenButton")).value(QStringLiteral("visible")), QJsonValue(false));
    EXPECT_EQ(named(items, QStringLiteral("fadedLink")).value(QStringLiteral("visible")), QJsonValue(false));
    // Every listed item has a name, so unnamed items such as the parts of labelledField are not
    // listed.
    for (const QJsonValue &entry : items)
        EXPECT_FALSE(entry[QStringLiteral("name")].toString().isEmpty());

    // A name on a hidden screen and on the shown one means the shown one.
    EXPECT_EQ(call(QStringLiteral("text"), {{QStringLiteral("name"), QStringLiteral("twin")}}).value(QStringLiteral("text")).toString(),
              QStringLiteral("shown twin"));

    // echoMode 0 is the Normal mode. noSuchThing comes back under missing, and asking for it logs
    // no QML warning.
    const QJsonObject field = call(QStringLiteral("query"),
                                   {{QStringLiteral("name"), QStringLiteral("nameField")},
                                    {QStringLiteral("properties"), QJsonArray{QStringLiteral("placeholderText"),
                                                                              QStringLiteral("echoMode"), QStringLiteral("noSuchThing")}}});
    EXPECT_EQ(field.value(QStringLiteral("ok")), QJsonValue(true));
    EXPECT_EQ(field.value(QStringLiteral("type")).toString(), QStringLiteral("TextField"));
    EXPECT_EQ(field[QStringLiteral("properties")][QStringLiteral("placeholderText")].toString(), QStringLiteral("Name"));
    EXPECT_EQ(field[QStringLiteral("properties")][QStringLiteral("echoMode")].toInt(), 0);
    EXPECT_EQ(field.value(QStringLiteral("missing")).toArray(), QJsonArray{QStringLiteral("noSuchThing")});
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(QLatin1Char('\n')).toStdString();
}

TEST_F(InspectorTest, ClickPressesTheItemAndOnlyReachableItemsAreClicked)
{
    ASSERT_EQ(call(QStringLiteral("click"), {{QStringLiteral("name"), QStringLiteral("pressButton")}}).value(QStringLiteral("ok")),
              QJsonValue(true));
    // A second click, so clicks counts 2 and the caption's binding shows the new value.
    call(QStringLiteral("click"), {{QStringLiteral("name"), QStringLiteral("pressButton")}});
    EXPECT_EQ(clicks(), 2);
    EXPECT_EQ(call(QStringLiteral("text"), {{QStringLiteral("name"), QStringLiteral("caption")}}).value(QStringLiteral("text")).toString(),
              QStringLiteral("Clicks: 2"));

    const struct {
        const char *name;
        const char *error;
    } refused[] = {{"offButton", "not enabled: offButton"}, {"hiddenButton", "not visible"}, {"fadedLink", "not visible"}};
    for (const auto &c : refused) {
        const QJsonObject answer = call(QStringLiteral("click"), {{QStringLiteral("name"), QString::fromLatin1(c.name)}});
        EXPECT_EQ(answer.value(QStringLiteral("ok")), QJsonValue(false)) << c.name;
        EXPECT_TRUE(answer.value(QStringLiteral("error")).toString().startsWith(QLatin1String(c.error))) << c.name;
    }
    // Still 2: the refused clicks ran no handler, each of which would have added 100.
    EXPECT_EQ(clicks(), 2);
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(QLatin1Char('\n')).toStdString();
}

TEST_F(InspectorTest, TypeSendsKeyStrokesThatTheFieldTakesAsTheUsersEdits)
{
    // Holds a non-ASCII letter, capitals, a space and punctuation, all of which must arrive as
    // keystrokes.
    const QString typed = QStringLiteral("Zoë Ab-1!");
    const QJsonObject answer = call(QStringLiteral("type"), {{QStringLiteral("name"), QStringLiteral("nameField")},
                                                             {QStringLiteral("text"), typed}});
    ASSERT_EQ(answer.value(QStringLiteral("ok")), QJsonValue(true)) << answer.value(QStringLiteral("error")).toString().toStdString();
    EXPECT_EQ(answer.value(QStringLiteral("text")).toString(), typed);
    // textEdited fires for the user's edits only, not for a text set from code.
    EXPECT_EQ(m_window->property("edited").toString(), typed);

    // With clear set, the old text is replaced rather than added to: the field reads "new".
    call(QStringLiteral("type"), {{QStringLiteral("name"), QStringLiteral("nameField")},
                                  {QStringLiteral("text"), QStringLiteral("new")},
                                  {QStringLiteral("clear"), true}});
    EXPECT_EQ(call(QStringLiteral("text"), {{QStringLiteral("name"), QStringLiteral("nameField")}}).value(QStringLiteral("text")).toString(),
              QStringLiteral("new"));
    EXPECT_EQ(m_window->property("edited").toString(), QStringLiteral("new"));

    // labelledField is a Row; the typing reaches the TextField inside it.
    const QJsonObject labelled = call(QStringLiteral("type"), {{QStringLiteral("name"), QStringLiteral("labelledField")},
                                                               {QStringLiteral("text"), QStringLiteral("a@b.c")}});
    EXPECT_EQ(labelled.value(QStringLiteral("text")).toString(), QStringLiteral("a@b.c"));
    EXPECT_EQ(m_window->property("edited").toString(), QStringLiteral("a@b.c"));

    // A plain Text is refused as a typing target.
    const QJsonObject label = call(QStringLiteral("type"), {{QStringLiteral("name"), QStringLiteral("caption")},
                                                            {QStringLiteral("text"), QStringLiteral("x")}});
    EXPECT_EQ(label.value(QStringLiteral("error")).toString(), QStringLiteral("not a text field: caption"));
    screenshot(QStringLiteral("inspector_typed"));
}

TEST_F(InspectorTest, ScreenshotsArePngsWrittenOnlyIntoTheConfigDirectoryOrTmp)
{
    call(QStringLiteral("type"), {{QStringLiteral("name"), QStringLiteral("nameField")}, {QStringLiteral("text"), QStringLiteral("shot")}});
    const QString inConfig = QDir(configDir()).filePath(QStringLiteral("window.png"));
    const QJsonObject answer = call(QStringLiteral("screenshot"), {{QStringLiteral("path"), inConfig}});
    ASSERT_EQ(answer.value(QStringLiteral("ok")), QJsonValue(true)) << answer.value(QStringLiteral("error")).toString().toStdString();
    QFile file(inConfig);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The first 8 bytes must be the PNG signature.
    EXPECT_TRUE(file.read(8).startsWith("\x89PNG\r\n\x1a\n"));
    const QImage image(inConfig);
    ASSERT_FALSE(image.isNull());
    // Size is in device pixels: the window size times the device pixel ratio.
    EXPECT_EQ(image.size(), m_window->size() * m_window->devicePixelRatio());
    int dark = 0; // the button, the field's border, the texts
    // Samples every other pixel in each direction and counts those with a gray level below 128.
    // More than 50 means something was drawn on the white background.
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    EXPECT_GT(dark, 50);
    // Kept beside the other screenshots for a look.
    QDir().mkpath(QStringLiteral("screenshots"));
    QFile::remove(QStringLiteral("screenshots/inspector_window.png"));
    QFile::copy(inConfig, QStringLiteral("screenshots/inspector_window.png"));

    // Named with the process id so that runs in parallel do not share a file.
    const QString inTmp = QStringLiteral("/tmp/trevo-inspector-%1.png").arg(QCoreApplication::applicationPid());
    EXPECT_EQ(call(QStringLiteral("screenshot"), {{QStringLiteral("path"), inTmp}}).value(QStringLiteral("ok")), QJsonValue(true));
    EXPECT_TRUE(QFile::exists(inTmp));
    QFile::remove(inTmp);

    // Links planted to lead elsewhere: a file link and a folder link.
    ASSERT_TRUE(QFile::link(QStringLiteral("/etc"), QDir(configDir()).filePath(QStringLiteral("etc-link"))));
    ASSERT_TRUE(QFile::link(QStringLiteral("/etc/trevo-shot.png"), QDir(configDir()).filePath(QStringLiteral("planted.png"))));
    // Refused in turn: a relative path, paths that resolve outside the config folder or /tmp
    // through .. or a folder link, a link as the file itself, a name without .png, and a missing
    // folder. The last check shows nothing was written under /etc.
    const struct {
        QString path;
        const char *reason;
    } refused[] = {
        {QStringLiteral("window.png"), "the path must be absolute"},
        {QStringLiteral("/etc/trevo-shot.png"), "only the configuration directory and /tmp"},
        {QStringLiteral("/tmp/../etc/trevo-shot.png"), "only the configuration directory and /tmp"},
        {QDir(configDir()).filePath(QStringLiteral("etc-link/trevo-shot.png")), "only the configuration directory and /tmp"},
        {QDir(configDir()).filePath(QStringLiteral("planted.png")), "the path names a link"},
        {QDir(configDir()).filePath(QStringLiteral("window.txt")), "the file name must end in .png"},
        {QDir(configDir()).filePath(QStringLiteral("missing/window.png")), "the folder does not exist"},
    };
    for (const auto &c : refused) {
        const QJsonObject refusal = call(QStringLiteral("screenshot"), {{QStringLiteral("path"), c.path}});
        EXPECT_EQ(refusal.value(QStringLiteral("ok")), QJsonValue(false)) << c.path.toStdString();
        EXPECT_TRUE(refusal.value(QStringLiteral("error")).toString().contains(QLatin1String(c.reason)))
            << c.path.toStdString() << " -> " << refusal.value(QStringLiteral("error")).toString().toStdString();
    }
    EXPECT_FALSE(QFile::exists(QStringLiteral("/etc/trevo-shot.png")));
}

TEST_F(InspectorTest, StateReportsTheSessionTheConnectionAndTheTopRoute)
{
    // The state is set directly and the route reset to /signIn; state reports each of these as a
    // text name.
    GlobalState::instance().signState = SignState::signIn();
    GlobalState::instance().connectState = ConnectState::connecting();
    Navigator::instance().resetForTesting(QStringLiteral("/signIn"));
    const QJsonObject state = call(QStringLiteral("state"));
    EXPECT_EQ(state.value(QStringLiteral("connectState")).toString(), QStringLiteral("connecting"));
    EXPECT_EQ(state.value(QStringLiteral("signState")).toString(), QStringLiteral("signIn"));
    EXPECT_EQ(state.value(QStringLiteral("route")).toString(), QStringLiteral("/signIn"));

    // A later change shows in the next state call.
    GlobalState::instance().connectState = ConnectState::connected();
    EXPECT_EQ(call(QStringLiteral("state")).value(QStringLiteral("connectState")).toString(), QStringLiteral("connected"));
}

#endif // TREVO_INSPECTOR
