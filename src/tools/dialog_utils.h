#pragma once
// DialogUtils: the one place where the client opens dialogs and the loading
// overlay. Dialogs and the loading overlay share one stack; QML renders the
// stack (components/OverlayHost.qml) and forwards every tap back here, so all
// decisions about closing and actions are made in C++ and tests read the model.

#include <QAbstractListModel>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <map>
#include <optional>
#include <vector>

// Named actions a dialog component can trigger (see DialogUtils::press).
using DialogActions = std::map<QString, std::function<void()>>;

// A QML component shown as dialog content: its URL, the properties it is
// created with and the actions it may trigger by name.
struct DialogContent {
    QUrl component;
    QVariantMap properties;
    DialogActions actions;
    // A dialog that only its own buttons may close (for example the one that
    // ends the client): dismissDialog passes over it and closes the next
    // overlay down, so a flow that ends its loading overlay cannot remove it.
    bool keepOnDismiss = false;
};

class DialogUtils : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ overlayCount NOTIFY countChanged)

public:
    enum class Kind { loading, info, confirm, custom };

    enum Role {
        EntryIdRole = Qt::UserRole + 1,
        KindRole,
        TitleRole,
        TextRole,
        IconSourceRole,
        ComponentUrlRole,
        ComponentPropertiesRole,
        BackDismissRole,
        ClickMaskDismissRole,
    };
    Q_ENUM(Role)

    static DialogUtils &instance();

    // Shows `content` as a dialog on top of everything. Returns the entry id.
    static int showDialog(const DialogContent &content, bool backDismiss = true, bool clickMaskDismiss = true,
                          std::function<void()> onClose = {});

    // A message dialog with one full-width "ok" button, which closes the
    // dialog and then runs `onPressed`. A tap outside never closes it.
    static int showInfoDialog(const QString &text, const QString &title = {}, const QString &iconImage = {},
                              bool backDismiss = true, std::function<void()> onPressed = {});

    // A question dialog with "cancel" (left) and "confirm" (right); each button
    // closes the dialog and then runs its action. `contentWidget`, when given,
    // replaces the `content` text. A tap outside never closes it.
    static int showConfirmDialog(std::function<void()> cancel, std::function<void()> confirm,
                                 const QString &title = {}, const QString &content = {},
                                 const std::optional<DialogContent> &contentWidget = std::nullopt,
                                 bool backDismiss = true);

    // The loading overlay; `msg` empty means the message "loading" + "...".
    // Returns the entry id, or 0 when nothing was shown.
    static int showLoading(bool isRealShow = true, const QString &msg = {});

    // Closes the topmost overlay (loading or dialog). `tag` is only logged;
    // a null tag is logged as "null".
    static void dismissDialog(const QString &tag = QString(), bool isRealDismiss = true);

    // Turns a project asset path ("assets/svg/x.svg") into its resource URL;
    // URLs with a scheme are kept as they are.
    static QString assetUrl(const QString &pathOrUrl);

    // ---- Called by QML ----
    // A button of entry `id`: closes the entry, then runs the action.
    // Info dialogs know "ok", confirm dialogs "cancel" and "confirm", custom
    // dialogs the names of their DialogContent actions.
    Q_INVOKABLE void press(int id, const QString &action);
    // Runs a named action of a custom dialog (or of a confirm dialog's content
    // component) without closing it.
    Q_INVOKABLE void trigger(int id, const QString &action);
    // The system back gesture / Escape: closes the top entry when its
    // backDismiss allows. True when an overlay was open (the gesture is used up).
    Q_INVOKABLE bool backPressed();
    // A tap on the mask of entry `id` (only the top entry reacts).
    Q_INVOKABLE void maskTapped(int id);

    // ---- Model ----
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // ---- Read access (tests, other services) ----
    int overlayCount() const;
    std::optional<Kind> topKind() const;
    int topId() const;
    QString topTitle() const;
    QString topText() const;
    QString topIconSource() const;
    QUrl topComponentUrl() const;
    QVariantMap topComponentProperties() const;
    bool topBackDismiss() const;
    bool topClickMaskDismiss() const;
    bool isOpen(int id) const;

    static QString kindName(Kind kind);

    // Drops every entry without running callbacks (test isolation).
    void resetForTesting();

Q_SIGNALS:
    void countChanged();

private:
    struct Entry {
        int id = 0;
        Kind kind = Kind::custom;
        QString title;
        QString text;
        QString iconSource;
        std::optional<DialogContent> content;
        bool backDismiss = true;
        bool clickMaskDismiss = true;
        std::function<void()> onClose;
        // info: "ok"; confirm: "cancel", "confirm".
        DialogActions buttons;
    };

    DialogUtils() = default;

    int push(Entry entry);
    int rowOf(int id) const;
    const Entry *top() const;
    // Removes the entry and then runs its onClose; returns false when the id is unknown.
    bool close(int id);
    static std::function<void()> actionOf(const Entry &entry, const QString &action, bool includeButtons);

    std::vector<Entry> m_entries;
    int m_nextId = 1;
};
