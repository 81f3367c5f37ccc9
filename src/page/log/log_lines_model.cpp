/*
 * Holds the log lines for a QML list view and replaces them all at once through a model reset.
 */
#include "page/log/log_lines_model.h"

void LogLinesModel::setLines(const QStringList &lines)
{
    beginResetModel();
    m_lines = lines; // shared with the state's list, not copied
    endResetModel();
    emit countChanged();
}

int LogLinesModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_lines.size()); }

QVariant LogLinesModel::data(const QModelIndex &index, int role) const
{
    // Rows past the end give an empty QVariant; only LineRole, named "line" for QML, and
    // DisplayRole return the text.
    if (!index.isValid() || index.row() >= m_lines.size())
        return {};
    if (role == LineRole || role == Qt::DisplayRole)
        return m_lines.at(index.row());
    return {};
}

QHash<int, QByteArray> LogLinesModel::roleNames() const { return {{LineRole, "line"}}; }
