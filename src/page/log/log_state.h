#pragma once
#include "common/observable.h"
#include "page/log/log_lines_model.h"

#include <QObject>
#include <QStringList>

// State of the log viewer: the lines of the operation log in file order,
// empty separator lines included, and the list model the view shows them by.
class LogState : public QObject {
    Q_OBJECT
    Q_PROPERTY(QAbstractListModel *linesModel READ linesModel CONSTANT)

public:
    explicit LogState(QObject *parent = nullptr);

    Observable<QStringList> lines;

    QAbstractListModel *linesModel() { return &m_model; }
    const LogLinesModel &model() const { return m_model; }

private:
    LogLinesModel m_model;
    Subscription m_subscription;
};
