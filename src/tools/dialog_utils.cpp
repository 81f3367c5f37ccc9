/*
 * Keeps every dialog and loading overlay as one stack in a singleton list model that QML renders.
 * The show functions fill an Entry and push it as the last row with an increasing id starting at
 * 1, so 0 never names an entry. Taps come back through press, trigger, backPressed and maskTapped,
 * which find the entry by id and decide whether it closes; close removes the row before running
 * onClose, and press runs its action only after that.
 */
#include "tools/dialog_utils.h"

#include "tools/logger/logger_manager.h"

DialogUtils &DialogUtils::instance()
{
    static DialogUtils utils;
    return utils;
}

int DialogUtils::showDialog(const DialogContent &content, bool backDismiss, bool clickMaskDismiss,
                            std::function<void()> onClose)
{
    writeOperationLog(QStringLiteral("showDialog"));
    Entry entry;
    entry.kind = Kind::custom;
    entry.content = content;
    entry.backDismiss = backDismiss;
    entry.clickMaskDismiss = clickMaskDismiss;
    entry.onClose = std::move(onClose);
    return instance().push(std::move(entry));
}

int DialogUtils::showInfoDialog(const QString &text, const QString &title, const QString &iconImage,
                                bool backDismiss, std::function<void()> onPressed)
{
    Entry entry;
    entry.kind = Kind::info;
    entry.title = title;
    entry.text = text;
    // Plain asset paths become resource URLs here, so QML gets a source it can load.
    entry.iconSource = assetUrl(iconImage);
    entry.backDismiss = backDismiss;
    entry.clickMaskDismiss = false;
    // The "ok" button closes the dialog and then runs onPressed; an empty onPressed only closes.
    entry.buttons[QStringLiteral("ok")] = std::move(onPressed);
    writeOperationLog(QStringLiteral("showDialog"));
    return instance().push(std::move(entry));
}

int DialogUtils::showConfirmDialog(std::function<void()> cancel, std::function<void()> confirm, const QString &title,
                                   const QString &content, const std::optional<DialogContent> &contentWidget,
                                   bool backDismiss)
{
    Entry entry;
    entry.kind = Kind::confirm;
    entry.title = title;
    entry.text = content;
    // Kept as content so trigger can reach the content component's actions while the buttons stay
    // "cancel" and "confirm".
    entry.content = contentWidget;
    entry.backDismiss = backDismiss;
    entry.clickMaskDismiss = false;
    entry.buttons[QStringLiteral("cancel")] = std::move(cancel);
    entry.buttons[QStringLiteral("confirm")] = std::move(confirm);
    writeOperationLog(QStringLiteral("showDialog"));
    return instance().push(std::move(entry));
}

int DialogUtils::showLoading(bool isRealShow, const QString &msg)
{
    // 0 is never an entry id, so callers can read it as nothing shown.
    if (!isRealShow)
        return 0;
    writeOperationLog(QStringLiteral("showLoading"));
    Entry entry;
    entry.kind = Kind::loading;
    entry.text = msg;
    // The overlay blocks the screen until the flow that opened it dismisses it.
    entry.backDismiss = false;
    entry.clickMaskDismiss = false;
    return instance().push(std::move(entry));
}

void DialogUtils::dismissDialog(const QString &tag, bool isRealDismiss)
{
    if (!isRealDismiss)
        return;
    writeOperationLog(QStringLiteral("dismissDialog----") + (tag.isNull() ? QStringLiteral("null") : tag));
    DialogUtils &self = instance();
    // Walks from the top down: with a loading overlay under a keepOnDismiss custom dialog, the
    // dialog is passed over and the loading overlay closes. Only custom entries are passed over,
    // and when nothing can be closed the call does nothing.
    for (auto it = self.m_entries.rbegin(); it != self.m_entries.rend(); ++it) {
        if (it->content && it->content->keepOnDismiss && it->kind == Kind::custom)
            continue;
        self.close(it->id);
        return;
    }
}

QString DialogUtils::assetUrl(const QString &pathOrUrl)
{
    if (pathOrUrl.isEmpty())
        return {};
    // Checked in this order: ":/a.svg" gives "qrc:/a.svg", a URL with a scheme such as
    // "qrc:/a.svg" is kept, "/assets/a.svg" and "assets/a.svg" both give "qrc:/assets/a.svg".
    if (pathOrUrl.startsWith(QLatin1Char(':')))
        return QStringLiteral("qrc") + pathOrUrl;
    if (!QUrl(pathOrUrl).scheme().isEmpty())
        return pathOrUrl;
    if (pathOrUrl.startsWith(QLatin1Char('/')))
        return QStringLiteral("qrc:") + pathOrUrl;
    return QStringLiteral("qrc:/") + pathOrUrl;
}

void DialogUtils::press(int id, const QString &action)
{
    const int row = rowOf(id);
    if (row < 0)
        return; // already closed (a second quick tap): nothing to do
    // The action is copied out before close erases the entry; it runs last, after onClose, so it
    // can open new overlays on a stack that no longer holds this one.
    std::function<void()> run = actionOf(m_entries[row], action, true);
    close(id);
    if (run)
        run();
}

void DialogUtils::trigger(int id, const QString &action)
{
    const int row = rowOf(id);
    if (row < 0)
        return;
    // Buttons are left out, so an info dialog, having no content, ignores every name.
    std::function<void()> run = actionOf(m_entries[row], action, false);
    if (run)
        run();
}

bool DialogUtils::backPressed()
{
    const Entry *entry = top();
    if (!entry)
        return false;
    if (entry->backDismiss)
        close(entry->id);
    // True even when the top entry may not be dismissed, so the caller treats the gesture as used
    // whenever an overlay is open.
    return true;
}

void DialogUtils::maskTapped(int id)
{
    const Entry *entry = top();
    // A tap on a lower entry's mask, or on one whose clickMaskDismiss is false, is ignored.
    if (entry && entry->id == id && entry->clickMaskDismiss)
        close(id);
}

std::function<void()> DialogUtils::actionOf(const Entry &entry, const QString &action, bool includeButtons)
{
    if (includeButtons) {
        // A button name wins over a content action of the same name.
        const auto button = entry.buttons.find(action);
        if (button != entry.buttons.end())
            return button->second;
        // The buttons of info and confirm dialogs are their only pressable actions.
        if (entry.kind != Kind::custom)
            return {};
    }
    if (entry.content) {
        const auto found = entry.content->actions.find(action);
        if (found != entry.content->actions.end())
            return found->second;
    }
    return {};
}

int DialogUtils::push(Entry entry)
{
    entry.id = m_nextId++;
    const int row = int(m_entries.size());
    // Appending as the last row keeps the stack top at the model's end, which top() reads.
    beginInsertRows(QModelIndex(), row, row);
    m_entries.push_back(std::move(entry));
    endInsertRows();
    Q_EMIT countChanged();
    return m_entries.back().id;
}

bool DialogUtils::close(int id)
{
    const int row = rowOf(id);
    if (row < 0)
        return false;
    // Take the callback out first: it may open or close other overlays.
    std::function<void()> onClose = std::move(m_entries[row].onClose);
    beginRemoveRows(QModelIndex(), row, row);
    m_entries.erase(m_entries.begin() + row);
    endRemoveRows();
    // The count signal fires before onClose, so the callback already sees the smaller stack.
    Q_EMIT countChanged();
    if (onClose)
        onClose();
    return true;
}

int DialogUtils::rowOf(int id) const
{
    // A linear scan; ids are never reused, so the first match is the only one.
    for (int row = 0; row < int(m_entries.size()); ++row) {
        if (m_entries[row].id == id)
            return row;
    }
    return -1;
}

const DialogUtils::Entry *DialogUtils::top() const { return m_entries.empty() ? nullptr : &m_entries.back(); }

int DialogUtils::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_entries.size()); }

QVariant DialogUtils::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= int(m_entries.size()))
        return {};
    const Entry &entry = m_entries[index.row()];
    switch (role) {
    case EntryIdRole:
        return entry.id;
    case KindRole:
        return kindName(entry.kind);
    case TitleRole:
        return entry.title;
    case TextRole:
        return entry.text;
    case IconSourceRole:
        return entry.iconSource;
    case ComponentUrlRole:
        // Entries without content, such as info dialogs, give an empty URL and an empty map.
        return entry.content ? entry.content->component : QUrl();
    case ComponentPropertiesRole:
        return entry.content ? entry.content->properties : QVariantMap();
    case BackDismissRole:
        return entry.backDismiss;
    case ClickMaskDismissRole:
        return entry.clickMaskDismiss;
    default:
        return {};
    }
}

QHash<int, QByteArray> DialogUtils::roleNames() const
{
    // These names are the properties QML delegates read for each row.
    return {
        {EntryIdRole, "entryId"},
        {KindRole, "kind"},
        {TitleRole, "title"},
        {TextRole, "text"},
        {IconSourceRole, "iconSource"},
        {ComponentUrlRole, "componentUrl"},
        {ComponentPropertiesRole, "componentProperties"},
        {BackDismissRole, "backDismiss"},
        {ClickMaskDismissRole, "clickMaskDismiss"},
    };
}

int DialogUtils::overlayCount() const { return int(m_entries.size()); }

std::optional<DialogUtils::Kind> DialogUtils::topKind() const
{
    if (const Entry *entry = top())
        return entry->kind;
    return std::nullopt;
}

// 0 stands for no open overlay, since ids start at 1.
int DialogUtils::topId() const { return top() ? top()->id : 0; }
QString DialogUtils::topTitle() const { return top() ? top()->title : QString(); }
QString DialogUtils::topText() const { return top() ? top()->text : QString(); }
QString DialogUtils::topIconSource() const { return top() ? top()->iconSource : QString(); }

QUrl DialogUtils::topComponentUrl() const
{
    return top() && top()->content ? top()->content->component : QUrl();
}

QVariantMap DialogUtils::topComponentProperties() const
{
    return top() && top()->content ? top()->content->properties : QVariantMap();
}

bool DialogUtils::topBackDismiss() const { return top() && top()->backDismiss; }
bool DialogUtils::topClickMaskDismiss() const { return top() && top()->clickMaskDismiss; }
bool DialogUtils::isOpen(int id) const { return rowOf(id) >= 0; }

QString DialogUtils::kindName(Kind kind)
{
    switch (kind) {
    case Kind::loading:
        return QStringLiteral("loading");
    case Kind::info:
        return QStringLiteral("info");
    case Kind::confirm:
        return QStringLiteral("confirm");
    case Kind::custom:
        break;
    }
    return QStringLiteral("custom");
}

void DialogUtils::resetForTesting()
{
    // m_nextId is left as it is, so ids stay unique across resets.
    beginResetModel();
    m_entries.clear();
    endResetModel();
    Q_EMIT countChanged();
}
