#pragma once
// The dialog shown when the service refuses this country: a picture, the
// "duePolicy" message and one "confirm" button that ends the client. Neither
// the back gesture nor a tap outside closes it.

#include <QString>
#include <QUrl>

#include <functional>

class NotAvailableUseView {
public:
    static const QUrl componentUrl;
    static const QString imageSource;

    // Shows the dialog unless it is already open (several refused requests in
    // flight would otherwise stack identical copies). "confirm" closes it and
    // then runs `onConfirm` (the caller passes closeApp). Returns the entry id.
    static int show(std::function<void()> onConfirm);
};
