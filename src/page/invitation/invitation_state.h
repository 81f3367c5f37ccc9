#pragma once
#include "common/observable.h"

#include <QObject>
#include <QString>
#include <vector>

// What the invitation screen shows, read from the global invitation record
// (which the home controller also keeps current).
class InvitationState : public QObject {
    Q_OBJECT
    // The banner's argument: whole days of reward per invitation, " " while unknown.
    Q_PROPERTY(QString rewardPerInvite READ rewardPerInvite NOTIFY changed)
    Q_PROPERTY(qint64 inviteSuccessNum READ inviteSuccessNum NOTIFY changed)
    Q_PROPERTY(qint64 rewardDays READ rewardDays NOTIFY changed)
    Q_PROPERTY(QString inviteUrl READ inviteUrl NOTIFY changed)

public:
    explicit InvitationState(QObject *parent = nullptr);

    QString rewardPerInvite() const;
    qint64 inviteSuccessNum() const;
    qint64 rewardDays() const;
    QString inviteUrl() const;

signals:
    void changed();

private:
    std::vector<Subscription> m_subscriptions;
};
