/*
 * Holds the remembered account fields and a shared user module, and answers the current token, or
 * empty text when there is none.
 */
#include "tools/user_utils.h"

QString UserUtils::rememberedAccount;
QString UserUtils::rememberedPassword;

UserUtils::UserModule &UserUtils::userModule()
{
    static UserModule module;
    return module;
}

QString UserUtils::getToken()
{
    const auto &user = userModule().value();
    return user && user->token ? *user->token : QString();
}
