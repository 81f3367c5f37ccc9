#pragma once
// ToastUtils: short texts shown above the screen for a while, then gone by
// themselves. They do not block the screen and are independent of the dialog
// stack. QML renders the list (components/ToastView.qml); tests read it.

#include <QAbstractListModel>
#include <QString>
#include <QStringList>

#include <vector>

class ToastUtils : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ toastCount NOTIFY countChanged)

public:
    enum Role { ToastIdRole = Qt::UserRole + 1, TextRole };

    static constexpr int defaultMilliseconds = 2500;

    static ToastUtils &instance();

    // Shows `text` for `milliseconds`. Returns the toast id, or 0 when the
    // text is empty (an empty toast would be an empty dark box).
    static int show(const QString &text, int milliseconds = defaultMilliseconds);
    // A form check that failed: shows the message of `messageKey` and answers
    // false, so a check reads `return ToastUtils::refuse("emailEmpty");`.
    static bool refuse(const char *messageKey);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int toastCount() const;
    QStringList texts() const;
    bool isShown(int id) const;

    // Drops every toast (test isolation); their timers find nothing to remove.
    void resetForTesting();

Q_SIGNALS:
    void countChanged();

private:
    struct Toast {
        int id = 0;
        QString text;
    };

    ToastUtils() = default;
    void remove(int id);

    std::vector<Toast> m_toasts;
    int m_nextId = 1;
};
