/*
 * Declares the forgotten-password form's state, each part an observable behind a Qt property: four
 * input fields, the current step, the main button's label and enabled flag, the password error and
 * two obscuring flags. The view writes only the fields and the obscuring flags. The step, label,
 * enabled flag and error are read-only to the view and are set by ForgetPasswordLogic. tip has no
 * observable of its own and follows curStateChanged.
 */
#pragma once
#include "common/observable.h"

#include <QObject>
#include <QString>
#include <vector>

// State of the three-step forgotten-password form.
class ForgetPasswordState : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY codeChanged)
    Q_PROPERTY(QString newPwd READ newPwd WRITE setNewPwd NOTIFY newPwdChanged)
    Q_PROPERTY(QString confirmPwd READ confirmPwd WRITE setConfirmPwd NOTIFY confirmPwdChanged)
    Q_PROPERTY(QString curState READ curStateValue NOTIFY curStateChanged)
    Q_PROPERTY(QString tip READ tip NOTIFY curStateChanged)
    Q_PROPERTY(QString btnStr READ btnStrValue NOTIFY btnStrChanged)
    Q_PROPERTY(bool confirmBtnEnable READ confirmBtnEnableValue NOTIFY confirmBtnEnableChanged)
    Q_PROPERTY(QString errorMsg READ errorMsgValue NOTIFY errorMsgChanged)
    Q_PROPERTY(bool newPwdIsPwd READ newPwdIsPwdValue WRITE setNewPwdIsPwd NOTIFY obscuringChanged)
    Q_PROPERTY(bool confirmPwdIsPwd READ confirmPwdIsPwdValue WRITE setConfirmPwdIsPwd NOTIFY obscuringChanged)

public:
    explicit ForgetPasswordState(QObject *parent = nullptr);

    // The steps, in their order.
    static inline const QString inputEmail = QStringLiteral("input_email");
    static inline const QString inputCode = QStringLiteral("input_code");
    static inline const QString inputPassword = QStringLiteral("input_password");

    Observable<QString> emailController;
    Observable<QString> codeController;
    Observable<QString> newPwdController;
    Observable<QString> confirmPwdController;
    // Starts at the first step and is compared by value against the three constants above.
    Observable<QString> curState{inputEmail};
    // Its label is set in the constructor and changes once the e-mail has been sent.
    Observable<QString> btnStr;
    // False at start; verify recomputes it for the current step.
    Observable<bool> confirmBtnEnable{false};
    // Filled only on the password step; the earlier steps leave it as it was.
    Observable<QString> errorMsg;
    // True: the field is obscured.
    Observable<bool> newPwdIsPwd{true};
    Observable<bool> confirmPwdIsPwd{true};

    // The message key of each step's tip.
    static QString tipKey(const QString &step);
    QString tip() const;

    QString email() const { return emailController(); }
    QString code() const { return codeController(); }
    QString newPwd() const { return newPwdController(); }
    QString confirmPwd() const { return confirmPwdController(); }
    QString curStateValue() const { return curState(); }
    QString btnStrValue() const { return btnStr(); }
    bool confirmBtnEnableValue() const { return confirmBtnEnable(); }
    QString errorMsgValue() const { return errorMsg(); }
    bool newPwdIsPwdValue() const { return newPwdIsPwd(); }
    bool confirmPwdIsPwdValue() const { return confirmPwdIsPwd(); }
    // The setters write the observables; the controller's field listeners re-run verify on each
    // write.
    void setEmail(const QString &text) { emailController = text; }
    void setCode(const QString &text) { codeController = text; }
    void setNewPwd(const QString &text) { newPwdController = text; }
    void setConfirmPwd(const QString &text) { confirmPwdController = text; }
    // Both setters end in obscuringChanged, the one signal shared by both flags.
    void setNewPwdIsPwd(bool value) { newPwdIsPwd = value; }
    void setConfirmPwdIsPwd(bool value) { confirmPwdIsPwd = value; }

signals:
    void emailChanged();
    void codeChanged();
    void newPwdChanged();
    void confirmPwdChanged();
    void curStateChanged();
    void btnStrChanged();
    void confirmBtnEnableChanged();
    void errorMsgChanged();
    void obscuringChanged();

private:
    std::vector<Subscription> m_subscriptions;
};
