/*
 * Holds the token in one file-level string, empty until set is called.
 */
#include "tools/push_token.h"

namespace {
QString g_token;
}

QString PushToken::current() { return g_token; }
void PushToken::set(const QString &token) { g_token = token; }
