/*
 * Holds the feedback form's two text fields as observables behind Qt properties, so the view's
 * edits land where FeedbackLogic reads and checks them.
 */
#pragma once
#include "common/observable.h"

#include <QObject>
#include <QString>
#include <vector>

// State of the feedback screen: the problem text and the reply address, as typed.
class FeedbackState : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString content READ contentText WRITE setContent NOTIFY contentChanged)
    Q_PROPERTY(QString email READ emailText WRITE setEmail NOTIFY emailChanged)

public:
    explicit FeedbackState(QObject *parent = nullptr);

    Observable<QString> contentController;
    Observable<QString> emailController;

    QString contentText() const { return contentController(); }
    QString emailText() const { return emailController(); }
    // The setters write the observables; the change signals come from the links made in the
    // constructor.
    void setContent(const QString &text) { contentController = text; }
    void setEmail(const QString &text) { emailController = text; }

signals:
    void contentChanged();
    void emailChanged();

private:
    std::vector<Subscription> m_subscriptions;
};
