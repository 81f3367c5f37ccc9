/*
 * Sets headers kept unique by case-insensitive name, and builds the token-only options.
 */
#include "network/request_options.h"

void RequestOptions::setHeader(const QString &name, const QString &value)
{
    for (auto &h : headers) {
        // Setting "X-Token" after "x-token" overwrites the value in place and keeps its position.
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) {
            h.second = value;
            return;
        }
    }
    headers.append({name, value});
}

RequestOptions RequestOptions::withToken(const QString &token)
{
    RequestOptions options;
    options.setHeader(QStringLiteral("x-token"), token);
    return options;
}
