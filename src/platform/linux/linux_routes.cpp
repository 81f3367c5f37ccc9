/*
 * Picks the default IPv4 interface out of the text of /proc/net/route. It scans the data rows and
 * keeps the default route that is up and has the lowest metric.
 */
#include "platform/linux/linux_routes.h"

#include <QRegularExpression>
#include <QStringList>

namespace {
constexpr unsigned routeUp = 0x1; // RTF_UP
}

namespace LinuxRoutes {

std::optional<QString> defaultInterface(const QString &routeTable)
{
    // Columns: Iface Destination Gateway Flags RefCnt Use Metric Mask MTU Window IRTT
    std::optional<QString> best;
    qulonglong bestMetric = 0;
    const QStringList lines = routeTable.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (qsizetype i = 1; i < lines.size(); ++i) { // the first line names the columns
        // Splits on runs of whitespace; rows with fewer than 8 columns are skipped.
        const QStringList columns = lines[i].split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        if (columns.size() < 8)
            continue;
        bool flagsRead = false;
        bool metricRead = false;
        // Flags are hex in the table and the metric is decimal; flags 0003 have the up bit, 0002
        // do not.
        const unsigned flags = columns[3].toUInt(&flagsRead, 16);
        const qulonglong metric = columns[6].toULongLong(&metricRead, 10);
        if (columns[1] != QLatin1String("00000000") || columns[7] != QLatin1String("00000000") || !flagsRead
            || !metricRead || !(flags & routeUp))
            continue;
        // With equal metrics the earlier row stays, since only a strictly lower metric replaces
        // the one kept.
        if (!best || metric < bestMetric) {
            best = columns[0];
            bestMetric = metric;
        }
    }
    return best;
}

} // namespace LinuxRoutes
