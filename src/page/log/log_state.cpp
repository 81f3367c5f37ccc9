/*
 * Forwards every new value of lines into the list model.
 */
#include "page/log/log_state.h"

LogState::LogState(QObject *parent) : QObject(parent), m_model(this)
{
    m_subscription = lines.listen([this](const QStringList &list) { m_model.setLines(list); });
}
