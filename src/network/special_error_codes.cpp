/*
 * Recognises the service's session-ending error codes and reacts to them. A session code signs the
 * user out. "ERR_COUNTRY_BLACKLIST" also signs out and shows the not-available view, whose
 * callback closes the app. Any other code does nothing.
 */
#include "network/special_error_codes.h"

#include "tools/not_available_use_view.h"
#include "global/global_state.h"
#include "tools/app_utils.h"

#include <QSet>

bool SpecialErrorCodes::isSessionCode(const QString &code)
{
    static const QSet<QString> codes{
        QStringLiteral("BLACK_TOKEN"),         QStringLiteral("ERR_TOKEN_EXPIRED"),   QStringLiteral("ERR_INVALID_TOKEN"),
        QStringLiteral("ERR_ABNORMAL_TOKEN"),  QStringLiteral("ERR_TOKEN_NOT_EXIST"), QStringLiteral("PWD_HAS_MODIFIED"),
        QStringLiteral("ERR_ACCOUNT_NOT_EXIST"),
    };
    // The match is exact and case-sensitive.
    return codes.contains(code);
}

void SpecialErrorCodes::handle(const QString &code)
{
    if (isSessionCode(code)) {
        GlobalState::instance().signState = SignState::signOut();
    } else if (code == QLatin1String("ERR_COUNTRY_BLACKLIST")) {
        GlobalState::instance().signState = SignState::signOut();
        NotAvailableUseView::show([] { AppUtils::closeApp(); });
    }
}
