#pragma once
#include "common/observable.h"

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <vector>

// What the home screen shows, followed from the global state: the connect
// state (by name), the sign state, the pending browser sign-in, the connect
// type and the selected location. The screen changes none of it itself.
class HomeState : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString connectState READ connectState NOTIFY changed)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)
    Q_PROPERTY(bool browserSignInPending READ browserSignInPending NOTIFY changed)
    Q_PROPERTY(QString connectType READ connectType NOTIFY changed)
    // {country, iconUrl, routerName} of the selected location.
    Q_PROPERTY(QVariantMap location READ location NOTIFY changed)
    // "Trevo is on" / "Trevo is off".
    Q_PROPERTY(QString stateText READ stateText NOTIFY changed)
    Q_PROPERTY(bool showSignBlocked READ showSignBlocked NOTIFY changed)

public:
    explicit HomeState(QObject *parent = nullptr);

    QString connectState() const;
    bool signedIn() const;
    bool browserSignInPending() const;
    QString connectType() const;
    QVariantMap location() const;
    QString stateText() const;
    bool showSignBlocked() const;

    // The selected location is stored, not observed: read it again.
    void refreshLocation();

signals:
    void changed();

private:
    std::vector<Subscription> m_subscriptions;
    QVariantMap m_location;
};
