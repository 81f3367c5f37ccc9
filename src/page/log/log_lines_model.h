#pragma once
#include <QAbstractListModel>
#include <QStringList>

// The lines of the log as a list model: the view creates rows only for the
// lines in sight and reuses them while scrolling, so a log of 30 MB costs a
// list of texts, not an item per line.
class LogLinesModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { LineRole = Qt::UserRole + 1 };

    explicit LogLinesModel(QObject *parent = nullptr) : QAbstractListModel(parent) {}

    void setLines(const QStringList &lines);
    int count() const { return int(m_lines.size()); }
    Q_INVOKABLE QString line(int row) const { return m_lines.value(row); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    QStringList m_lines;
};
