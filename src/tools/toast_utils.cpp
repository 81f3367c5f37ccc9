/*
 * Keeps the toasts on screen as a list model: show appends a row and schedules that toast's own
 * removal by id, so toasts may leave in any order and a removal that finds no id does nothing.
 */
#include "tools/toast_utils.h"

#include "internationalization/message.h"

#include <QStringList>
#include <QTimer>

#include <algorithm>

ToastUtils &ToastUtils::instance()
{
    static ToastUtils utils;
    return utils;
}

int ToastUtils::show(const QString &text, int milliseconds)
{
    if (text.isEmpty())
        return 0;
    ToastUtils &self = instance();
    // Removal matches by id rather than by row, since rows shift as earlier toasts go.
    const int id = self.m_nextId++;
    const int row = int(self.m_toasts.size());
    self.beginInsertRows(QModelIndex(), row, row);
    self.m_toasts.push_back({id, text});
    self.endInsertRows();
    Q_EMIT self.countChanged();
    // The timer belongs to the singleton, and a negative duration counts as 0, which removes the
    // toast on the next turn of the event loop.
    QTimer::singleShot(std::max(0, milliseconds), &self, [id] { instance().remove(id); });
    return id;
}

void ToastUtils::remove(int id)
{
    const auto it = std::find_if(m_toasts.begin(), m_toasts.end(), [id](const Toast &t) { return t.id == id; });
    if (it == m_toasts.end())
        return;
    const int row = int(it - m_toasts.begin());
    beginRemoveRows(QModelIndex(), row, row);
    m_toasts.erase(it);
    endRemoveRows();
    Q_EMIT countChanged();
}

int ToastUtils::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_toasts.size()); }

QVariant ToastUtils::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= int(m_toasts.size()))
        return {};
    const Toast &toast = m_toasts[index.row()];
    if (role == ToastIdRole)
        return toast.id;
    if (role == TextRole || role == Qt::DisplayRole)
        return toast.text;
    return {};
}

QHash<int, QByteArray> ToastUtils::roleNames() const { return {{ToastIdRole, "toastId"}, {TextRole, "text"}}; }

int ToastUtils::toastCount() const { return int(m_toasts.size()); }

QStringList ToastUtils::texts() const
{
    QStringList list;
    for (const Toast &toast : m_toasts)
        list << toast.text;
    return list;
}

bool ToastUtils::isShown(int id) const
{
    return std::any_of(m_toasts.begin(), m_toasts.end(), [id](const Toast &t) { return t.id == id; });
}

void ToastUtils::resetForTesting()
{
    // m_nextId is not reset, so timers still pending for cleared toasts cannot remove newer ones.
    beginResetModel();
    m_toasts.clear();
    endResetModel();
    Q_EMIT countChanged();
}

bool ToastUtils::refuse(const char *messageKey)
{
    // Shows the translated text of messageKey and always returns false.
    show(Messages::tr(QLatin1String(messageKey)));
    return false;
}
