/*
 * Keeps routes in registration order and hands each request to the first route whose path matches,
 * exactly or as a prefix, and whose method is the request's.
 */
#include "sandbox_router.h"

void SandboxRouter::add(const QByteArray &method, const QString &path, SandboxHandler handler)
{
    m_routes.push_back(Route{method, path, false, std::move(handler)});
}

void SandboxRouter::addPrefix(const QByteArray &method, const QString &prefix, SandboxHandler handler)
{
    m_routes.push_back(Route{method, prefix, true, std::move(handler)});
}

SandboxReply SandboxRouter::dispatch(const SandboxRequest &request, SandboxState &state) const
{
    bool pathKnown = false;
    for (const Route &route : m_routes) {
        const bool matches = route.isPrefix ? request.path.startsWith(route.path) : request.path == route.path;
        if (!matches)
            continue;
        // A path match with another method only marks the path as known, so later routes are still
        // tried. A POST-only address asked with GET answers 405; an unmatched path answers 404.
        if (route.method == request.method)
            return route.handler(request, state);
        pathKnown = true;
    }
    if (pathKnown)
        return SandboxReply::error(405, QStringLiteral("ERR_METHOD_NOT_ALLOWED"),
                                   QStringLiteral("Method %1 is not allowed here").arg(QString::fromLatin1(request.method)));
    return SandboxReply::error(404, QStringLiteral("ERR_NOT_FOUND"),
                               QStringLiteral("No such address: %1").arg(request.path));
}
